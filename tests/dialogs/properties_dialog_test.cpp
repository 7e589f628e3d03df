// The properties dialog (Form2) in both modes, driven by object name with every
// message box scripted.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "dialogs/properties_dialog.h"
#include "ledger/open_ledger.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Opens the edit-mode dialog through its menu action and returns it, or null if no child named
// Form2 exists.
PropertiesDialog* OpenForm2(test::WindowHarness& h) {
    h.window->action("mnu_egenskaper")->trigger();
    return h.window->findChild<PropertiesDialog*>("Form2");
}

QLineEdit* Field(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }
// Clicks the button directly, with no focus or key events involved.
void Click(QWidget* dialog, const char* name) { dialog->findChild<QPushButton*>(name)->click(); }

// The properties record (bytes 48-95) and the chart flag as they are in the file.
struct Stored {
    std::string name;
    std::int32_t start = 0;
    std::int32_t end = 0;
    double chart_flag = 0;
};
// Reads back the 40-byte name at offset 48 and the two dates as 4-byte ints at 88 and 92, plus 8
// bytes at 289971 + 21 as the chart flag.
Stored ReadStored(const std::string& path) {
    std::string b = test::ReadAll(path);
    Stored s;
    s.name = b.substr(48, 40);
    std::memcpy(&s.start, b.data() + 88, 4);
    std::memcpy(&s.end, b.data() + 92, 4);
    std::memcpy(&s.chart_flag, b.data() + 289971 + 21, 8);
    return s;
}

// Runs `step` on the modal dialog once it is up; a step that fails half-way
// still closes it, so the test ends instead of waiting.
void WhenModal(const std::function<void(QWidget*)>& step) {
    // singleShot(0) queues the step so that it runs from the event loop started by the modal
    // dialog. QVERIFY inside the lambda returns only from the lambda.
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        step(modal);
        // Closes any modal dialog still open, so a step that stopped early cannot leave the test
        // waiting.
        if (QWidget* left = QApplication::activeModalWidget()) left->close();
    });
}

void Activate(QWidget* w) {
    w->activateWindow();
    // A failure here returns only from Activate; the test goes on and reports it.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

}  // namespace

class PropertiesDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void editModeShowsTheLedgerAndOkSavesIt() {
        test::WindowHarness h;
        QVERIFY(h.Open(test::RawLedger()));
        QAction* item = h.window->action("mnu_egenskaper");
        QCOMPARE(item->text(), QString("Egenskaper..."));
        // The item sits in the "Egenskaper" menu.
        QVERIFY(h.window->menu("Egenskaper")->actions().contains(item));

        PropertiesDialog* d = OpenForm2(h);
        // In edit mode the dialog is not modal and shows the current properties of the open
        // ledger.
        QVERIFY(d && d->isVisible() && !d->isModal());
        QCOMPARE(d->windowTitle(), QString("Egenskaper - test.bok"));
        QCOMPARE(Field(d, "Text1")->text(), QString::fromUtf8("GÅRDSBUTIKERNAS FÖRENING"));
        QCOMPARE(Field(d, "Text2")->text(), QString("150101"));
        QCOMPARE(Field(d, "Text3")->text(), QString("151231"));
        QVERIFY(d->findChild<QRadioButton*>("Option2")->isChecked());  // the ledger is EU-BAS
        // The focus starts on Command1, the Avbryt button.
        QCOMPARE(d->focusWidget()->objectName(), QString("Command1"));

        Field(d, "Text1")->setText(QString::fromUtf8("Fiskebod ÅÄÖ"));
        Field(d, "Text2")->setText("150701");
        Field(d, "Text3")->setText("160630");
        // Option1 chooses BAS in place of the ledger's EU-BAS.
        d->findChild<QRadioButton*>("Option1")->setChecked(true);
        QPointer<PropertiesDialog> alive(d);
        Click(d, "Command2");
        QVERIFY(h.ui.shown.empty());
        QTRY_VERIFY(!alive);  // discarded
        // OK rebuilds the window title from the upper-cased name and the new dates.
        QCOMPARE(
            h.window->windowTitle(),
            QString::fromUtf8("Mivra - FISKEBOD ÅÄÖ - test.bok - Räkenskapsår 150701 - 160630"));
        QCOMPARE(h.window->findChild<QLabel*>("ChartType")->text(), QString("BAS"));
        Stored s = ReadStored(h.dir.File("test.bok"));
        // The stored name is upper-cased, in the file's single-byte encoding, and padded with
        // spaces to 40 bytes: 12 bytes of name, then 28 spaces.
        QCOMPARE(s.name, std::string("FISKEBOD \xC5\xC4\xD6") + std::string(28, ' '));
        QCOMPARE(s.start, 150701);
        QCOMPARE(s.end, 160630);
        // BAS is stored as chart flag 0.
        QCOMPARE(s.chart_flag, 0.0);

        // Every opening starts from the created state: BAS now follows the window.
        d = OpenForm2(h);
        QVERIFY(d->findChild<QRadioButton*>("Option1")->isChecked());
        QCOMPARE(Field(d, "Text2")->text(), QString("150701"));
    }

    // Enter presses the button that has the focus, as Space does.
    void enterPressesTheFocusedButton() {
        test::WindowHarness h;
        QVERIFY(h.Open(test::RawLedger()));
        PropertiesDialog* d = OpenForm2(h);
        Activate(d);
        QPointer<PropertiesDialog> alive(d);
        Field(d, "Text2")->setText("150701");
        // Return on the focused Avbryt closes without saving, so the start date stays 150101.
        QCOMPARE(d->focusWidget()->objectName(), QString("Command1"));  // Avbryt
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!alive);
        QCOMPARE(ReadStored(h.dir.File("test.bok")).start, 150101);

        d = OpenForm2(h);
        Activate(d);
        alive = d;
        Field(d, "Text2")->setText("150701");
        Field(d, "Text3")->setText("160630");
        d->findChild<QPushButton*>("Command2")->setFocus();  // OK
        // Keypad Enter on the focused OK saves both dates.
        QTest::keyClick(d->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(h.ui.shown.empty());
        QTRY_VERIFY(!alive);
        QCOMPARE(ReadStored(h.dir.File("test.bok")).start, 150701);
        QCOMPARE(ReadStored(h.dir.File("test.bok")).end, 160630);
    }

    void refusedInputKeepsTheDialogAndWritesNothing() {
        test::WindowHarness h;
        QVERIFY(h.Open(test::RawLedger()));
        std::string before = test::ReadAll(h.dir.File("test.bok"));
        PropertiesDialog* d = OpenForm2(h);
        struct Case {
            const char* start;
            const char* end;
            // Four refusals: a day that does not exist, a year starting one year later than the
            // ledger's, a span over more than two calendar years, and an end before the start.
            const char* message;
        } cases[] = {
            {"150230", "151231", "Datum felaktigt angivet!"},
            {"160101", "161231",
             "Om räkenskapsåret skall börja år 2016 välj att öppna bokföringsbok för detta år "
             "under "
             "Arkiv i menyn."},
            {"150101", "170101",
             "Verksamhetsåret kan inte sträcka sig över mer än två kalenderår."},
            {"150101", "141231",
             "Räkenskapsårets slut (t o m) kan inte ligga före dess början (fr o m)."},
        };
        for (const auto& c : cases) {
            h.ui.shown.clear();
            Field(d, "Text2")->setText(c.start);
            Field(d, "Text3")->setText(c.end);
            Click(d, "Command2");
            // Each refusal shows exactly one box, and the dialog stays open with the typed dates,
            // so they can be corrected.
            QCOMPARE(h.ui.shown.size(), size_t{1});
            QCOMPARE(h.ui.shown[0].text, std::string(c.message));
            QVERIFY(d->isVisible());
            QCOMPARE(Field(d, "Text2")->text(), QString(c.start));
            QCOMPARE(Field(d, "Text3")->text(), QString(c.end));
        }
        // The window title still shows the old properties after all the refusals.
        QCOMPARE(h.window->windowTitle(),
                 QString::fromUtf8(
                     "Mivra - GÅRDSBUTIKERNAS FÖRENING - test.bok - Räkenskapsår 150101 - 151231"));

        // Avbryt writes nothing and leaves the window as it was.
        QPointer<PropertiesDialog> alive(d);
        Click(d, "Command1");
        QTRY_VERIFY(!alive);
        QVERIFY(test::ReadAll(h.dir.File("test.bok")) == before);
        // The chart label still reads EU-BAS.
        QCOMPARE(h.window->findChild<QLabel*>("ChartType")->text(), QString("EU-BAS"));
    }

    void aLedgerOf1999CanBeSaved() {
        test::WindowHarness h;
        test::RawLedger raw;
        raw.SetProperties("NITTIONIO", 990101, 991231);
        QVERIFY(h.Open(raw));
        // Dates in 99 give ledger_year "1999", and a new start in the same year is accepted and
        // stored as typed.
        QCOMPARE(h.window->ledger_year, std::string("1999"));
        PropertiesDialog* d = OpenForm2(h);
        Field(d, "Text2")->setText("990301");
        Click(d, "Command2");
        QVERIFY(h.ui.shown.empty());
        QCOMPARE(ReadStored(h.dir.File("test.bok")).start, 990301);
    }

    void keysOfTheFields() {
        test::WindowHarness h;
        QVERIFY(h.Open(test::RawLedger()));
        PropertiesDialog* d = OpenForm2(h);
        Activate(d);
        QLineEdit* name = Field(d, "Text1");
        QLineEdit* start = Field(d, "Text2");

        start->setFocus();
        start->setText("1501");
        // Date fields take digits only: a letter and a period are dropped without a message.
        QTest::keyClick(start, Qt::Key_A);
        QTest::keyClick(start, Qt::Key_Period);
        QCOMPARE(start->text(), QString("1501"));
        QVERIFY(h.ui.shown.empty());
        // A digit typed and then deleted leaves the field as it was.
        QTest::keyClick(start, Qt::Key_0);
        QTest::keyClick(start, Qt::Key_Backspace);
        QCOMPARE(start->text(), QString("1501"));

        // Enter in a field shows the Tab message with a warning icon and presses no button.
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0], TabKeyMessageForTest(Icon::Warning));
        QCOMPARE(start->text(), QString("1501"));
        QVERIFY(d->isVisible());  // Enter presses no button

        name->setFocus();
        name->setText("");
        QTest::keyClicks(name, "bygdegården");
        // Enter in the name field also warns, and the name is upper-cased only when the focus
        // leaves by Tab.
        QTest::keyClick(name, Qt::Key_Enter);
        QCOMPARE(h.ui.shown.size(), size_t{2});
        QCOMPARE(h.ui.shown[1].icon, Icon::Warning);
        QCOMPARE(name->text(), QString::fromUtf8("bygdegården"));
        QTest::keyClick(name, Qt::Key_Tab);
        QCOMPARE(name->text(), QString::fromUtf8("BYGDEGÅRDEN"));
        QVERIFY(d->isVisible());
    }

    void arrowKeysRingOnlyWithTheTool() {
        test::WindowHarness h;
        QVERIFY(h.Open(test::RawLedger()));
        PropertiesDialog* d = OpenForm2(h);
        Activate(d);
        QLineEdit* fields[] = {Field(d, "Text1"), Field(d, "Text2"), Field(d, "Text3")};
        // With piltangenter at 0, Down leaves the focus where it is.
        h.window->settings.tools.piltangenter = 0;
        fields[0]->setFocus();
        QTest::keyClick(fields[0], Qt::Key_Down);
        QCOMPARE(d->focusWidget(), fields[0]);

        // With piltangenter at -1 the arrows move between the fields in a ring: Down goes Text1,
        // Text2, Text3, then back to Text1, and Up from Text1 wraps round to Text3.
        h.window->settings.tools.piltangenter = -1;
        for (int i : {1, 2, 0}) {
            QTest::keyClick(d->focusWidget(), Qt::Key_Down);
            QCOMPARE(d->focusWidget(), fields[i]);
        }
        QTest::keyClick(d->focusWidget(), Qt::Key_Up);
        QCOMPARE(d->focusWidget(), fields[2]);
    }

    void newLedgerModeIsModalAndHasNoYearTest() {
        test::WindowHarness h;
        QVERIFY(h.Open(test::RawLedger()));
        OpenForm2(h);  // an edit-mode dialog still open is discarded first
        Ledger& ledger = *h.window->ledger();
        // The new-ledger dialog shows the dates held in memory, not the ones in the file.
        ledger.properties.fiscal_start = 160101;
        ledger.properties.fiscal_end = 161231;
        // This failure is shown only if the write fails, which it does not in this test.
        Failure unused = FatalFailure("Öppna bokföring", "x", Icon::Warning);

        // Queued before RunNewLedgerProperties blocks in the modal dialog. The step checks that
        // the title has no file name and that the fields hold the values in memory, then presses
        // OK with new dates.
        WhenModal([](QWidget* d) {
            QCOMPARE(d->objectName(), QString("Form2"));
            QCOMPARE(d->windowTitle(), QString("Egenskaper"));
            QCOMPARE(Field(d, "Text1")->text(), QString::fromUtf8("GÅRDSBUTIKERNAS FÖRENING"));
            QCOMPARE(Field(d, "Text2")->text(), QString("160101"));
            QCOMPARE(Field(d, "Text3")->text(), QString("161231"));
            Field(d, "Text2")->setText("300101");
            Field(d, "Text3")->setText("301231");
            Click(d, "Command2");
        });
        // OK returns true and leaves no Form2 behind. The new dates reach memory, file and title
        // even though their year differs from the ledger's.
        QVERIFY(RunNewLedgerProperties(*h.window, ledger, unused));
        QCOMPARE(h.window->findChildren<PropertiesDialog*>().size(), qsizetype{0});
        QVERIFY(h.ui.shown.empty());
        QCOMPARE(ledger.properties.fiscal_start, 300101);
        QCOMPARE(ReadStored(h.dir.File("test.bok")).end, 301231);
        QCOMPARE(h.window->windowTitle(),
                 QString::fromUtf8(
                     "Mivra - GÅRDSBUTIKERNAS FÖRENING - test.bok - Räkenskapsår 300101 - 301231"));

        std::string before = test::ReadAll(h.dir.File("test.bok"));
        WhenModal([](QWidget* d) {
            Field(d, "Text2")->setText("310101");
            Click(d, "Command1");
        });
        // Avbryt returns false and writes nothing, leaving the dates in memory as they were.
        QVERIFY(!RunNewLedgerProperties(*h.window, ledger, unused));
        QVERIFY(test::ReadAll(h.dir.File("test.bok")) == before);
        QCOMPARE(ledger.properties.fiscal_start, 300101);
    }

    void aFailedWriteEndsTheProgram() {
        test::WindowHarness h;
        QVERIFY(h.Open(test::RawLedger()));
        // Closing the ledger and deleting its file makes the next write fail.
        h.window->ledger()->Close();
        std::filesystem::remove(h.dir.File("test.bok"));

        PropertiesDialog* d = OpenForm2(h);
        // In edit mode a failed write shows the LedgerReadWriteFailure box and ends the program
        // through the terminator.
        Click(d, "Command2");
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0], LedgerReadWriteFailure().message);
        QVERIFY(h.terminator.ended);

        test::WindowHarness n;
        QVERIFY(n.Open(test::RawLedger()));
        Ledger& ledger = *n.window->ledger();
        ledger.Close();
        std::filesystem::remove(n.dir.File("test.bok"));
        // In new-ledger mode the caller's failure message is the one shown, and the program is
        // ended as well.
        Failure failure = FatalFailure("Öppna bokföring", "Ett fel uppkom.", Icon::Warning);
        WhenModal([](QWidget* d) { Click(d, "Command2"); });
        QVERIFY(!RunNewLedgerProperties(*n.window, ledger, failure));
        QCOMPARE(n.ui.shown.size(), size_t{1});
        QCOMPARE(n.ui.shown[0], failure.message);
        QVERIFY(n.terminator.ended);
    }

  private:
    // Builds the expected Tab message box with the given icon, so a test can check which icon was
    // used.
    static MessageBox TabKeyMessageForTest(Icon icon) {
        return {"Felmeddelande",
                "Använd Tab-tangenten eller markera med musen för att byta inmatningsfält.", icon,
                Buttons::Ok};
    }
};

// The moc output is included because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(PropertiesDialogTest)
#include "properties_dialog_test.moc"
