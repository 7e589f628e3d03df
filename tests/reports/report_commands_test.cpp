// The report commands of the main window and the account-choice dialog,
// driven through their menu items and controls.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "cli/commands.h"
#include "ledger/open_ledger.h"
#include "reports/general_ledger.h"
#include "reports/lists.h"
#include "reports/report_fixture.h"
#include "reports/report_frame.h"
#include "support/cli_run.h"
#include "support/window_harness.h"
#include "widgets/field_look.h"

using namespace mivra;

namespace {

// Collects the object names of a menu's entries in order, skipping separators. A submenu entry is
// named by its QMenu's object name, which is how the tests find the voucher list submenu.
QStringList MenuItems(QMenu* menu) {
    QStringList items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        items << (a->menu() ? a->menu()->objectName() : a->objectName());
    }
    return items;
}

// The bytes mivra-cli writes for the same ledger.
std::string CliReport(const CliArgs& args) {
    test::CliRun run = test::RunReportCaptured(args);
    // A failed run gives "failed: " followed by stderr, so a byte comparison against it fails and
    // shows the CLI's error in the mismatch message.
    return run.code == 0 ? run.out : "failed: " + run.err;
}

// Each test builds its own Rig, so each gets its own harness with a fresh ledger file, window and
// recording fakes.
struct Rig {
    // By default the four-voucher sample ledger is opened. If that fails, QVERIFY records the
    // failure and returns from the constructor only.
    Rig(const test::RawLedger& raw = test::SampleLedger()) { QVERIFY(h.Open(raw)); }
    std::string ledger_path() const { return h.dir.File("test.bok"); }
    // Report files are read from the data folder inside the harness's directory, where the
    // commands write them by default.
    std::string data(const char* name) const { return h.dir.File(std::string("data/") + name); }
    // Fires the window's action found by object name, the same path a menu click takes.
    void trigger(const char* action) { h.window->action(action)->trigger(); }
    test::WindowHarness h;
};

}  // namespace

// A Qt Test class: each private slot is one test case, and QTEST_MAIN runs the slots in the order
// they are declared.
class ReportCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // Fixes the menu structure that the other tests depend on. The voucher list submenu holds
    // exactly the two list actions, and the latest-voucher entry starts disabled.
    void menusHoldTheReportItems() {
        Rig r;
        MainWindow& w = *r.h.window;
        // Only the leading entries are compared, so entries after them can change without breaking
        // this check.
        QCOMPARE(MenuItems(w.menu("mnu_dagbok")).mid(0, 2),
                 QStringList({"kontolista", "Verifikationslista_dummy"}));
        QMenu* lists = w.findChild<QMenu*>("Verifikationslista_dummy");
        QCOMPARE(MenuItems(lists),
                 QStringList({"Verifikationslista", "Verifikationslista_senaste"}));
        QCOMPARE(w.action("Verifikationslista")->text(), QString::fromUtf8("alla bokförda"));
        QVERIFY(!w.action("Verifikationslista_senaste")->isEnabled());
        QCOMPARE(MenuItems(w.menu("mnu_huvudbok")).mid(0, 3),
                 QStringList({"Saldolista", "Kontoutdrag", "Kontoutdrag_samtliga"}));
        QVERIFY(MenuItems(w.menu("mnu_rapporter")).contains("mnu_egenrapport"));
        QVERIFY(MenuItems(w.menu("mnu_arkiv")).contains("mnu_exportval"));
        QCOMPARE(w.action("mnu_exportval")->text(), QString("Exportera till..."));
    }

    // For each report command, the file written under data/ must match the CLI output for the same
    // ledger byte for byte, and program/textvy must be started with that file's path as its only
    // argument.
    void eachCommandWritesTheCliBytesAndHandsTheFileOver() {
        Rig r;
        struct Case {
            const char* action;
            const char* file;
            CliArgs cli;
        } cases[] = {
            {"kontolista", "Konto.txt", {"kontolista", r.ledger_path()}},
            {"Verifikationslista", "Ver.txt", {"verifikationslista", r.ledger_path()}},
            {"Saldolista", "Saldo.txt", {"saldolista", r.ledger_path()}},
            {"Kontoutdrag_samtliga", "Utdrag.txt", {"kontoutdrag", r.ledger_path()}},
        };
        for (const auto& c : cases) {
            r.trigger(c.action);
            std::string written = test::ReadAll(r.data(c.file));
            QVERIFY2(test::SameBytes(written, CliReport(c.cli)), c.action);
            // back() is the launch made in this iteration; the count check after the loop confirms
            // that each trigger started exactly one program.
            const auto& started = r.h.launcher.started.back();
            QCOMPARE(started.program, r.h.dir.File("program/textvy"));
            QCOMPARE(started.arguments, std::vector<std::string>{r.data(c.file)});
        }
        QCOMPARE(r.h.launcher.started.size(), std::size(cases));
        // A report that succeeds shows no message box.
        QVERIFY(r.h.ui.shown.empty());

        // "senast bokförda" right after opening lists no voucher.
        r.h.window->action("Verifikationslista_senaste")->setEnabled(true);
        r.trigger("Verifikationslista_senaste");
        std::string latest = test::ReadAll(r.data("Ver.txt"));
        QVERIFY(test::SameBytes(latest,
                                CliReport({"verifikationslista", r.ledger_path(), "--from", "5"})));
    }

    // With no voucher posted, the voucher list is refused with an information box before any file
    // is written or program started. The trial balance still writes its file.
    void voucherListIsRefusedWithoutVouchers() {
        Rig r(test::SampleLedgerWithoutVouchers());
        r.trigger("Verifikationslista");
        QCOMPARE(r.h.ui.shown.size(), std::size_t{1});
        QCOMPARE(r.h.ui.shown[0].text, std::string("Inga verifikationer har bokförts."));
        QCOMPARE(r.h.ui.shown[0].icon, Icon::Information);
        QVERIFY(!std::filesystem::exists(r.data("Ver.txt")));
        QVERIFY(r.h.launcher.started.empty());
        r.trigger("Saldolista");  // needs no voucher
        QVERIFY(std::filesystem::exists(r.data("Saldo.txt")));
    }

    // Checks two failure points: a data folder that does not exist makes the write fail, and a
    // launcher that cannot start makes the hand-over fail. Each shows its report's error box, and
    // the terminator is never ended, so the program keeps running.
    void aFileThatCannotBeWrittenGivesTheReportError() {
        Rig r;
        r.h.window->folders.data_folder = r.h.dir.File("saknas");
        r.trigger("Saldolista");
        QCOMPARE(r.h.ui.shown.size(), std::size_t{1});
        QCOMPARE(r.h.ui.shown[0], ReportError(ReportKind::TrialBalance).message);
        QVERIFY(r.h.launcher.started.empty());
        QVERIFY(!r.h.terminator.ended);

        // With the data folder restored the write succeeds, so the second error can only come from
        // the failed start.
        r.h.window->folders.data_folder = r.h.dir.File("data");
        r.h.launcher.start_succeeds = false;
        r.trigger("Kontoutdrag_samtliga");
        QCOMPARE(r.h.ui.shown.back(), ReportError(ReportKind::Statements).message);
        QVERIFY(!r.h.terminator.ended);
    }

    // In the account-choice dialog, typing four digits of an account in use completes the field
    // with the account's name. Command2 writes one statement, clears the field and leaves the
    // dialog open.
    void accountChoiceCompletesAndWritesOneStatement() {
        Rig r;
        r.trigger("Kontoutdrag");
        auto* dialog = r.h.window->findChild<QDialog*>("Form4");
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Kontoutdrag"));
        auto* text1 = dialog->findChild<QLineEdit*>("Text1");
        auto* verkstall = dialog->findChild<QPushButton*>("Command2");
        // 18 fits four digits, one space and a 13-character name.
        QCOMPARE(text1->maxLength(), 18);

        QTest::keyClicks(text1, "1930");
        QCOMPARE(text1->text(), QString("1930 BANK"));
        QVERIFY(r.h.ui.shown.empty());
        verkstall->click();
        QVERIFY(test::SameBytes(test::ReadAll(r.data("Utdrag.txt")),
                                CliReport({"kontoutdrag", r.ledger_path(), "--account", "1930"})));
        QCOMPARE(text1->text(), QString());
        QVERIFY(dialog->isVisible());  // ready for the next account

        // Backspace back to four digits does not complete again.
        QTest::keyClicks(text1, "1930");
        // The completed text "1930 BANK" has nine characters, so five backspaces remove " BANK"
        // and leave the digits.
        for (int i = 0; i < 5; ++i) QTest::keyClick(text1, Qt::Key_Backspace);
        QCOMPARE(text1->text(), QString("1930"));
        // Digits alone are refused with the message below, and the field keeps what was typed.
        verkstall->click();
        QCOMPARE(r.h.ui.shown.back().text,
                 std::string("Konto anges som nummer och beskrivande text!"));
        QCOMPARE(text1->text(), QString("1930"));
    }

    // The Markör tool moves the focus to "Verkställ" once the account is
    // complete; Enter then writes the statement, as Space does.
    void enterPressesTheFocusedButton() {
        Rig r;
        r.trigger("Kontoutdrag");
        auto* dialog = r.h.window->findChild<QDialog*>("Form4");
        auto* text1 = dialog->findChild<QLineEdit*>("Text1");
        QTest::keyClicks(text1, "1930");
        // Completing the account moves the focus to Command2, so Return reaches the button rather
        // than the field.
        QCOMPARE(dialog->focusWidget()->objectName(), QString("Command2"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        QVERIFY(r.h.ui.shown.empty());
        QVERIFY(test::SameBytes(test::ReadAll(r.data("Utdrag.txt")),
                                CliReport({"kontoutdrag", r.ledger_path(), "--account", "1930"})));
        QCOMPARE(text1->text(), QString());
        // After the statement is written, the focus goes back to the emptied field, ready for the
        // next account.
        QCOMPARE(dialog->focusWidget(), text1);

        // Command1 closes the dialog. Keypad Enter, sent with KeypadModifier as the keypad key
        // arrives, presses it as Return did Command2. QTRY_VERIFY keeps polling, since the dialog
        // may only disappear once events have run.
        dialog->findChild<QPushButton*>("Command1")->setFocus();
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(!r.h.window->findChild<QDialog*>("Form4"));
    }

    void aNewDescriptionRenamesTheAccountBeforeTheStatement() {
        Rig r;
        // With settings.tools.kontonamn at 0, a description typed after the number renames the
        // account. The name is stored upper-cased and padded to 13 characters, and the new name is
        // used in the statement's title line.
        r.h.window->settings.tools.kontonamn = 0;
        r.trigger("Kontoutdrag");
        auto* dialog = r.h.window->findChild<QDialog*>("Form4");
        auto* text1 = dialog->findChild<QLineEdit*>("Text1");
        QTest::keyClicks(text1, "1930 Bankkonto");
        dialog->findChild<QPushButton*>("Command2")->click();
        QVERIFY(r.h.ui.shown.empty());
        QCOMPARE(r.h.window->ledger()->accounts.at(1930).name, std::string("BANKKONTO    "));
        QVERIFY(test::ReadAll(r.data("Utdrag.txt")).find(" KONTOUTDRAG 1930 BANKKONTO F") !=
                std::string::npos);
        // Reopening the file read-only shows that the new name reached the disk, not only the
        // in-memory ledger.
        auto reopened = OpenLedger(DiskFiles(), r.ledger_path(), {.read_only = true});
        QVERIFY(reopened.ok());
        QCOMPARE(reopened->ledger.accounts.at(1930).name, std::string("BANKKONTO    "));
    }

    // The field takes only what an account name on disk can hold: a typed
    // character outside Windows-1252 is refused with a beep, a pasted one by
    // the validator, and neither turns into "?" in the renamed account.
    void aCharacterOutsideWindows1252NeverReachesTheAccountName() {
        Rig r;
        r.h.window->settings.tools.kontonamn = 0;
        r.trigger("Kontoutdrag");
        auto* dialog = r.h.window->findChild<QDialog*>("Form4");
        auto* text1 = dialog->findChild<QLineEdit*>("Text1");
        // The field must use the shared field font from field_look.
        QCOMPARE(text1->font(), FieldFont());
        QTest::keyClicks(text1, "1930 Bank");
        // The first character arrives as a raw key event carrying text, the second through insert
        // as a paste would, and the third by typing. Only the third, which Windows-1252 can hold,
        // is kept.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                        QString::fromUtf8("\u0105"));
        QApplication::sendEvent(text1, &typed);
        text1->insert(QString::fromUtf8("\u0142"));
        QTest::keyClicks(text1, QString::fromUtf8("\u00e5"));
        QCOMPARE(text1->text(), QString::fromUtf8("1930 Bank\u00e5"));
        dialog->findChild<QPushButton*>("Command2")->click();
        QVERIFY(r.h.ui.shown.empty());
        auto reopened = OpenLedger(DiskFiles(), r.ledger_path(), {.read_only = true});
        QVERIFY(reopened.ok());
        // The kept character is upper-cased with the rest, giving five bytes padded with eight
        // spaces to 13.
        QCOMPARE(reopened->ledger.accounts.at(1930).name, std::string("BANK\xC5        "));
    }

    void enterAndLettersInTheAccountField() {
        Rig r;
        r.trigger("Kontoutdrag");
        auto* dialog = r.h.window->findChild<QDialog*>("Form4");
        auto* text1 = dialog->findChild<QLineEdit*>("Text1");
        // Return in the account field does not move on. It shows two messages: one pointing to Tab
        // or the mouse, and one asking for the leading digits.
        QTest::keyClick(text1, Qt::Key_Return);
        QCOMPARE(r.h.ui.shown.size(), std::size_t{2});
        QCOMPARE(r.h.ui.shown[0].text,
                 std::string(
                     "Använd Tab-tangenten eller markera med musen för att byta inmatningsfält."));
        QCOMPARE(r.h.ui.shown[1].text, std::string("Fyra inledande siffror förväntas!"));
        QTest::keyClicks(text1, "A1");
        // Before four digits are in, letters are refused, so of "A1" only the 1 is kept.
        QCOMPARE(text1->text(), QString("1"));
        QTest::keyClicks(text1, "234");
        QCOMPARE(r.h.ui.shown.size(), std::size_t{3});  // 1234 is not in use: no completion
        QCOMPARE(text1->text(), QString("1234"));
        // Command1 closes the dialog even while the field holds an incomplete account.
        dialog->findChild<QPushButton*>("Command1")->click();
        QTRY_VERIFY(!r.h.window->findChild<QDialog*>("Form4"));
    }

    // The first button of the export choice sets the program to textvy.exe whatever it was before.
    // mnu_egenrapport then writes the custom report to the file chosen in the save dialog, and the
    // bytes must match the CLI's egen-rapport output.
    void exportProgramChoiceAndCustomReport() {
        Rig r;
        r.h.window->settings.export_program = "/usr/bin/gedit";
        r.h.ui.PressNext(0);  // Textvy
        r.trigger("mnu_exportval");
        QCOMPARE(r.h.window->settings.export_program, std::string("textvy.exe"));

        std::string target = r.h.dir.File("rapport.txt");
        // Queues the answer the next file dialog will return.
        r.h.ui.ChooseNext(target);
        r.trigger("mnu_egenrapport");
        QVERIFY(
            test::SameBytes(test::ReadAll(target), CliReport({"egen-rapport", r.ledger_path()})));
        QVERIFY(!r.h.terminator.ended);

        // A failed save is said and the program goes on, the typed voucher with it.
        r.h.ui.shown.clear();
        // The saknas folder does not exist in the harness directory, so the save cannot succeed.
        r.h.ui.ChooseNext(r.h.dir.File("saknas/rapport.txt"));
        r.trigger("mnu_egenrapport");
        QVERIFY(!r.h.terminator.ended);
        QCOMPARE(r.h.ui.shown.back().title, std::string("Felmeddelande"));

        // Nor is the open ledger ever the target.
        const std::string ledger_before = test::ReadAll(r.ledger_path());
        // Choosing the open ledger itself as target is refused with a message naming it as a
        // ledger. The ledger's bytes before and after show that nothing was written to it.
        r.h.ui.ChooseNext(r.ledger_path());
        r.trigger("mnu_egenrapport");
        QVERIFY(!r.h.terminator.ended);
        QVERIFY(r.h.ui.shown.back().text.find("är en bokföringsbok") != std::string::npos);
        QVERIFY(test::ReadAll(r.ledger_path()) == ledger_before);
    }
};

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ReportCommandsTest)
#include "report_commands_test.moc"
