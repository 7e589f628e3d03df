// The window and the open ledger: the one writer's lock it holds against
// mivra-cli, the read-only opening of a ledger another program holds, and the
// dialogs that close with the ledger they were opened for.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "dialogs/opening_balance_dialog.h"
#include "dialogs/properties_dialog.h"
#include "entry/posting.h"
#include "ledger/ledger.h"
#include "reports/account_choice_dialog.h"
#include "support/cli_run.h"
#include "support/window_harness.h"

namespace mivra {
namespace {

// Builds a minimal ledger with the given business name, a fiscal year from 150101 to 151231 and
// the two accounts that Sale posts to. The account name is written as escaped single bytes.
test::RawLedger NamedLedger(const std::string& name) {
    test::RawLedger raw;
    raw.SetProperties(name, 150101, 151231);
    raw.SetAccount(1920, "BANK", 100, 100);
    raw.SetAccount(3000, "F\xD6RS\xC4LJNING", 0, 0);
    return raw;
}

// A balanced voucher inside that year: ten debited to 1920 and ten credited to 3000, with the
// trailing + or - marking the side. PostVoucher therefore succeeds unless the ledger refuses
// writing.
VoucherInput Sale() {
    VoucherInput in;
    in.date = "150315";
    in.text = "F\xD6RS\xC4LJNING";
    in.accounts = {"1920 BANK", "3000 F\xD6RS\xC4LJNING"};
    in.amounts = {"10,00+", "10,00-"};
    return in;
}

}  // namespace

class LedgerLockWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void theOpenLedgerIsLockedAgainstTheCommandLine() {
        test::WindowHarness h;
        QVERIFY(h.Open(NamedLedger("A")));
        const std::string path = h.dir.File("test.bok");
        // The file's bytes before the refused posting, kept to prove below that the command line
        // changed nothing.
        const std::string before = test::ReadAll(path);

        // The command-line post runs in process against the very file the window holds open.
        auto post = test::RunCliCaptured({"post", path, "--date", "150315", "--text", "SKRIPT",
                                          "--row", "1920 BANK", "1", "--row", "3000 X", "1-"});
        QCOMPARE(post.code, 1);
        // rfind at position 0 checks that the error output begins with the in-use text, not merely
        // that it contains it.
        QCOMPARE(post.err.rfind(LedgerInUseText(path), 0), std::size_t{0});
        QVERIFY(test::ReadAll(path) == before);

        // The window's own posting goes on as before.
        QVERIFY(PostVoucher(*h.window->ledger(), Sale(), PostedBy::Window).ok());
    }

    void aLedgerHeldElsewhereOpensForReadingOnly() {
        test::WindowHarness h;
        NamedLedger("A").Save(h.dir.File("a.bok"));
        const std::string path = h.dir.File("a.bok");
        // Taking the exclusive lock before the window opens the file plays the part of another
        // program that holds it.
        LockAttempt other = DiskFiles().LockExclusive(path);  // mivra-cli post, say
        QVERIFY(other.lock);
        const std::string before = test::ReadAll(path);

        // The notice about the held ledger takes this scripted Ok; the window goes on to open the
        // ledger read-only.
        h.ui.AnswerNext(Answer::Ok);
        QVERIFY(h.window->OpenLedgerFile(path));
        QCOMPARE(h.ui.shown.size(), std::size_t{1});
        // The notice is the in-use text with the read-only sentence appended after one space.
        QCOMPARE(h.ui.shown[0].text, LedgerInUseText(path) + " Den öppnas nu endast för läsning.");
        QVERIFY(h.window->ledger()->read_only());
        QVERIFY(h.window->windowTitle().endsWith(QString::fromUtf8("(endast läsning)")));

        // Posting and the dialogs that write are refused with the same words.
        auto posted = PostVoucher(*h.window->ledger(), Sale(), PostedBy::Window);
        QVERIFY(!posted.ok());
        QCOMPARE(posted.failure().message.text, ReadOnlyLedgerText(path));
        // Each of the two actions that open writing dialogs must show only the read-only message.
        // The child lookups below confirm that neither dialog was created.
        for (const char* item : {"mnu_egenskaper", "ingaende_saldo"}) {
            h.ui.shown.clear();
            h.window->action(item)->trigger();
            QCOMPARE(h.ui.shown.size(), std::size_t{1});
            QCOMPARE(h.ui.shown[0].text, ReadOnlyLedgerText(path));
        }
        QVERIFY(!h.window->findChild<PropertiesDialog*>("Form2"));
        QVERIFY(!h.window->findChild<OpeningBalanceDialog*>("Form3"));
        QVERIFY(test::ReadAll(path) == before);
    }

    // The read-only notice can be declined, and then the ledger that was already open must stay as
    // it was.
    void theUserMayDeclineAReadOnlyOpening() {
        test::WindowHarness h;
        QVERIFY(h.Open(NamedLedger("A"), "a.bok"));
        NamedLedger("B").Save(h.dir.File("b.bok"));
        LockAttempt other = DiskFiles().LockExclusive(h.dir.File("b.bok"));
        QVERIFY(other.lock);

        // Cancel on the read-only notice makes OpenLedgerFile return false.
        h.ui.AnswerNext(Answer::Cancel);
        QVERIFY(!h.window->OpenLedgerFile(h.dir.File("b.bok")));
        // A stays open, for writing.
        QCOMPARE(h.window->ledger_path(), h.dir.File("a.bok"));
        QVERIFY(!h.window->ledger()->read_only());
        QVERIFY(PostVoucher(*h.window->ledger(), Sale(), PostedBy::Window).ok());
    }

    // Opens three dialogs on ledger A and puts edits in each, then switches to B while they are
    // still open.
    void dialogsCloseWhenAnotherLedgerIsOpened() {
        test::WindowHarness h;
        QVERIFY(h.Open(NamedLedger("A"), "a.bok"));
        NamedLedger("B").Save(h.dir.File("b.bok"));
        const std::string b_before = test::ReadAll(h.dir.File("b.bok"));

        h.window->action("mnu_egenskaper")->trigger();
        h.window->action("ingaende_saldo")->trigger();
        h.window->action("Kontoutdrag")->trigger();
        // QPointer becomes null once its dialog is destroyed, which is what the final wait relies
        // on.
        QPointer<QDialog> properties = h.window->findChild<PropertiesDialog*>("Form2");
        QPointer<QDialog> opening = h.window->findChild<OpeningBalanceDialog*>("Form3");
        QPointer<QDialog> choice = h.window->findChild<AccountChoiceDialog*>("Form4");
        QVERIFY(properties && opening && choice);
        properties->findChild<QLineEdit*>("Text1")->setText("GAMMALT NAMN");
        opening->findChild<QLineEdit*>("Text1")->setText("1920 BANK");
        opening->findChild<QLineEdit*>("Text2")->setText("555");
        choice->findChild<QLineEdit*>("Text1")->setText("1920 NYTT NAMN");

        QVERIFY(h.window->OpenLedgerFile(h.dir.File("b.bok")));
        // Pressed now, none of them may write A's values into B.
        for (QDialog* d : {properties.data(), opening.data(), choice.data()}) {
            // Command2 is clicked only on dialogs still shown. A dialog already deleted gives a
            // null d and is skipped.
            if (d && d->isVisible()) d->findChild<QPushButton*>("Command2")->click();
        }
        // QTRY_VERIFY keeps processing events and retrying, so a dialog deleted later in the event
        // loop still passes.
        QTRY_VERIFY(!properties && !opening && !choice);
        // B's bytes must match the copy taken before any dialog was opened.
        QVERIFY(test::ReadAll(h.dir.File("b.bok")) == b_before);
    }
};

}  // namespace mivra

// QTEST_MAIN supplies the main function that runs each private slot as a test.
QTEST_MAIN(mivra::LedgerLockWindowTest)
#include "ledger_lock_window_test.moc"
