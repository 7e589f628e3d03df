// The guide window over the entry window: the example, Rensa and the close box.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "entry/entry_panel.h"
#include "entry/guide.h"
#include "entry/guide_window.h"
#include "shell/command_hooks.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Rig extends the harness with Start, which opens a ledger holding only account 1920 and no
// voucher, places and shows the window and finds its entry panel; any failed step returns false,
// so each test wraps it in QVERIFY.
struct Rig : test::WindowHarness {
    [[nodiscard]] bool Start() {
        test::RawLedger raw;
        raw.SetAccount(1920, "BANK", 0, 0);
        if (!Open(raw)) return false;
        // A fixed window position gives the guide's offset a known base.
        window->move(100, 80);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return false;
        panel = EntryPanel::Of(*window);
        return panel != nullptr;
    }
    // The guide is the window's child named Form6; null when none is open.
    GuideWindow* guide() const { return window->findChild<GuideWindow*>("Form6"); }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    EntryPanel* panel = nullptr;
};

}  // namespace

class GuideTest : public QObject {
    Q_OBJECT

  private slots:
    void guideButtonShowsTheExampleAndRensaClosesIt() {
        Rig r;
        QVERIFY(r.Start());
        r.panel->date_field()->setText("150315");
        r.click(r.panel->guide_button());

        GuideWindow* g = r.guide();
        QVERIFY(g);
        QVERIFY(g->isVisible());
        QCOMPARE(g->windowTitle(), QString("Guide"));
        QVERIFY(g->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(g->palette().color(QPalette::Window), QColor(255, 255, 128));
        // The guide sits 1000/15 = 66 and 3300/15 = 220 pixels right of and below the window's
        // position, by integer division.
        QCOMPARE(g->pos(), r.window->pos() + QPoint(1000 / 15, 3300 / 15));
        const char* lines[] = {
            "Börja med att ändra datum om det ej stämmer.",
            "Fyll sedan i beskrivande text.",
            "Ange konto som 4 siffror enligt baskontoplan och beskrivande text.",
            "Ange belopp med + efter för debet och - efter för kredit.",
            "Klicka nu på Rensa. Knappen Bokför är för bokföring.",
        };
        for (int i = 1; i <= 5; ++i) {
            QLabel* label = g->findChild<QLabel*>(QString("Label%1").arg(i));
            QVERIFY(label);
            QCOMPARE(label->text(), QString::fromUtf8(lines[i - 1]));
        }
        QCOMPARE(r.panel->date_field()->text(), QString("150315"));  // the date is left alone
        // The example fills the text and rows 0 to 2, each account with its name and each amount
        // in normalised form.
        QCOMPARE(r.panel->text_field()->text(), QString("GUIDE EXEMPEL"));
        const char* accounts[] = {"1920 BANK", "6900 ÖVR KOSTNADER", "2640 INGÅENDE MOMS"};
        const char* amounts[] = {"125,00-", "100,00+", "25,00+"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(r.panel->account_field(row)->text(), QString::fromUtf8(accounts[row]));
            QCOMPARE(r.panel->amount_field(row)->text(), QString(amounts[row]));
        }
        QVERIFY(r.ui.shown.empty());  // the field rules leave the example as it is

        // Rensa closes the guide and empties the date, the text and all ten rows.
        r.click(r.panel->clear_button());
        QVERIFY(!r.guide());
        QVERIFY(r.panel->date_field()->text().isEmpty());
        QVERIFY(r.panel->text_field()->text().isEmpty());
        for (int row = 0; row < 10; ++row) {
            QVERIFY(r.panel->account_field(row)->text().isEmpty());
            QVERIFY(r.panel->amount_field(row)->text().isEmpty());
        }
    }

    void guideAgainRefillsRowsZeroToTwoAndLeavesTheWindowWhereItIs() {
        Rig r;
        QVERIFY(r.Start());
        ShowGuide(*r.window);
        GuideWindow* g = r.guide();
        // The guide is moved by hand so the second click can show that it keeps its place.
        g->move(g->pos() + QPoint(40, 30));
        const QPoint moved = g->pos();

        r.panel->text_field()->setText("EGEN TEXT");
        r.panel->account_field(1)->setText("3000 X");
        r.panel->amount_field(2)->setText("1,00+");
        r.panel->account_field(3)->setText("3010 Y");
        r.panel->amount_field(9)->setText("7,00-");
        // The text and rows 0 to 2 are written again; row 3's account and row 9's amount keep what
        // was set.
        r.click(r.panel->guide_button());

        // The open guide is reused rather than replaced.
        QCOMPARE(r.guide(), g);
        QCOMPARE(g->pos(), moved);
        QCOMPARE(r.panel->text_field()->text(), QString("GUIDE EXEMPEL"));
        QCOMPARE(r.panel->account_field(1)->text(), QString::fromUtf8("6900 ÖVR KOSTNADER"));
        QCOMPARE(r.panel->amount_field(2)->text(), QString("25,00+"));
        QCOMPARE(r.panel->account_field(3)->text(), QString("3010 Y"));
        QCOMPARE(r.panel->amount_field(9)->text(), QString("7,00-"));
    }

    void closeBoxUnloadsAndTheNextGuideIsPlacedAnew() {
        Rig r;
        QVERIFY(r.Start());
        ShowGuide(*r.window);
        QPointer<GuideWindow> first = r.guide();
        first->move(5, 5);
        first->close();
        // The QPointer turns null only once the window is destroyed, which may happen as events
        // run, so the check polls.
        QTRY_VERIFY(first.isNull());
        QVERIFY(!r.guide());

        ShowGuide(*r.window);
        QVERIFY(r.guide());
        // The new guide is placed at the default offset, not at the (5, 5) the closed one was
        // moved to.
        QCOMPARE(r.guide()->pos(), r.window->pos() + QPoint(1000 / 15, 3300 / 15));
        CloseGuide(*r.window);
        CloseGuide(*r.window);  // closing a guide that is not open does nothing
        QVERIFY(!r.guide());
    }

    void startUpShowsTheGuideOnlyForALedgerWithoutVouchers() {
        Rig empty;
        QVERIFY(empty.Start());
        // A ledger without vouchers gets the guide at startup.
        EntryStartupShown(*empty.window);
        QVERIFY(empty.guide());

        // A second harness, with one voucher and its window never shown, gets no guide from the
        // same startup call.
        test::WindowHarness used;
        test::RawLedger raw;
        raw.AddVoucher({150101, "A", {{1920, 1}, {3000, -1}}, {}});
        QVERIFY(used.Open(raw));
        EntryStartupShown(*used.window);
        QVERIFY(!used.window->findChild<GuideWindow*>("Form6"));
    }
};

QTEST_MAIN(GuideTest)
#include "guide_test.moc"
