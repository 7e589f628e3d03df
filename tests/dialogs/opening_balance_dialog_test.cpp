// The opening-balances dialog (Form3), typed into key by key with every
// message box scripted.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <filesystem>

#include "dialogs/opening_balance_dialog.h"
#include "entry/entry_rules.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Opens a window on a small ledger and triggers the opening-balance menu item. In that ledger BANK
// has 1200 from one posted voucher, KASSA is empty and account 3000 holds -1200. A step that fails
// leaves the later members null or false, which is why each test first checks opened, dialog and
// active.
struct Form3Harness : test::WindowHarness {
    Form3Harness() {
        test::RawLedger raw;
        raw.SetAccount(1920, "BANK", 0, 1200);
        raw.SetAccount(1930, "KASSA", 0, 0);
        raw.SetAccount(3000, "INT\xC4KTER", 0, -1200);
        raw.AddVoucher({150105, "F\xD6RS\xC4LJNING", {{1920, 1200}, {3000, -1200}}, {}});
        opened = Open(raw);
        window->action("ingaende_saldo")->trigger();
        dialog = window->findChild<OpeningBalanceDialog*>("Form3");
        // Returns early if the dialog was not created, leaving account and amount null.
        if (!dialog) return;
        dialog->activateWindow();
        active = QTest::qWaitForWindowActive(dialog);
        account = dialog->findChild<QLineEdit*>("Text1");
        amount = dialog->findChild<QLineEdit*>("Text2");
    }
    void Spara() { dialog->findChild<QPushButton*>("Command2")->click(); }
    void Avbryt() { dialog->findChild<QPushButton*>("Command1")->click(); }
    QWidget* focus() const { return dialog->focusWidget(); }
    // Reads account n straight from the file. Records are 29 bytes at offset 29*(n-1), holding a
    // 13-byte name and two 8-byte doubles copied bitwise; for example, account 1920 starts at
    // offset 55651.
    AccountRecord Stored(int n) const {
        std::string b = test::ReadAll(dir.File("test.bok")).substr(29 * (n - 1), 29);
        AccountRecord r;
        r.name = b.substr(0, 13);
        std::memcpy(&r.opening_balance, b.data() + 13, 8);
        std::memcpy(&r.balance, b.data() + 21, 8);
        return r;
    }

    bool opened = false;
    bool active = false;
    // QPointer becomes null when the dialog is deleted, so QTRY_VERIFY(!dialog) can wait for
    // Avbryt or close to take effect.
    QPointer<OpeningBalanceDialog> dialog;
    QLineEdit* account = nullptr;
    QLineEdit* amount = nullptr;
};

// Every error box in these tests has the title "Felmeddelande" and a single OK button; only the
// text and the icon vary.
MessageBox Box(const char* text, Icon icon = Icon::Warning) {
    return {"Felmeddelande", text, icon, Buttons::Ok};
}

}  // namespace

class OpeningBalanceDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void typedAccountsAreCompletedAndStored() {
        Form3Harness h;
        QVERIFY(h.opened && h.dialog && h.active);
        QAction* item = h.window->action("ingaende_saldo");
        QCOMPARE(item->text(), QString::fromUtf8("Ingående balans..."));
        QVERIFY(h.window->menu("mnu_huvudbok")->actions().contains(item));
        QVERIFY(!h.dialog->isModal());
        QCOMPARE(h.dialog->windowTitle(), QString::fromUtf8("Ingående saldo"));
        // The account field has the focus when the dialog opens.
        QCOMPARE(h.focus(), h.account);

        // With the completion tool on, the four digits of a known account fill in its name and
        // move the focus to the amount.
        QTest::keyClicks(h.account, "1920");
        QCOMPARE(h.account->text(), QString("1920 BANK"));
        QCOMPARE(h.focus(), h.amount);  // Markör
        QTest::keyClicks(h.amount, "50000");
        QTest::keyClick(h.amount, Qt::Key_Tab);
        // Leaving the amount with Tab rewrites it in normal form, with two decimals and a sign.
        QCOMPARE(h.amount->text(), QString("50000,00+"));
        h.Spara();
        // ui.shown collects every scripted message box, so empty means the save raised none.
        QVERIFY(h.ui.shown.empty());
        const AccountRecord& bank = h.window->ledger()->accounts.at(1920);
        QCOMPARE(bank.opening_balance, 50000.0);
        // The balance moves by the change of the opening balance: the 1200 already posted plus
        // 50000 gives 51200, both in memory and in the file.
        QCOMPARE(bank.balance, 51200.0);
        QCOMPARE(h.Stored(1920).balance, 51200.0);
        // After a save both fields clear and the focus returns to the account field for the next
        // entry.
        QVERIFY(h.account->text().isEmpty() && h.amount->text().isEmpty());
        QCOMPARE(h.focus(), h.account);

        // A new account: nothing to complete, the name typed in lower case.
        QTest::keyClicks(h.account, "2081 eget kapital");
        // An unknown account is not completed, so the focus stays until it is moved by hand. The
        // name is upper-cased by the time the focus leaves.
        QCOMPARE(h.focus(), h.account);
        h.amount->setFocus();
        QCOMPARE(h.account->text(), QString("2081 EGET KAPITAL"));
        QTest::keyClicks(h.amount, "50000-");  // the sign ends the amount
        QCOMPARE(h.focus()->objectName(), QString("Command2"));
        QCOMPARE(h.amount->text(), QString("50000,00-"));
        h.Spara();
        // The stored name is padded with spaces to 13 bytes.
        QCOMPARE(h.Stored(2081).name, std::string("EGET KAPITAL "));
        QCOMPARE(h.Stored(2081).opening_balance, -50000.0);

        h.Avbryt();  // the opening balances balance: no reminder
        QVERIFY(h.ui.shown.empty());
        // QTRY_VERIFY polls until the deferred deletion has run.
        QTRY_VERIFY(!h.dialog);
    }

    // The Markör tool moves the focus to "Spara" once the amount has its
    // sign; Enter then saves, as Space does, and Enter on "Avbryt" closes.
    void enterPressesTheFocusedButton() {
        Form3Harness h;
        QVERIFY(h.opened && h.dialog && h.active);
        QTest::keyClicks(h.account, "1930");
        QTest::keyClicks(h.amount, "250+");
        QCOMPARE(h.focus()->objectName(), QString("Command2"));
        // Return on the focused Spara saves, just as clicking it does.
        QTest::keyClick(h.focus(), Qt::Key_Return);
        QVERIFY(h.ui.shown.empty());
        QCOMPARE(h.Stored(1930).opening_balance, 250.0);
        QCOMPARE(h.focus(), h.account);
        QVERIFY(h.account->text().isEmpty());

        // A held Enter presses once, not again with each repeat.
        QTest::keyClicks(h.account, "1930");
        QTest::keyClicks(h.amount, "100+");
        // The last argument marks the event as an auto-repeat. The dialog ignores it, so the
        // stored 250 stays and the typed amount remains in the field.
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(h.focus(), &repeated);
        QCOMPARE(h.Stored(1930).opening_balance, 250.0);
        QCOMPARE(h.amount->text(), QString("100,00+"));

        h.dialog->findChild<QPushButton*>("Command1")->setFocus();
        // Keypad Enter arrives with KeypadModifier and presses Avbryt just as Return would.
        QTest::keyClick(h.focus(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(!h.dialog);
    }

    void accountFieldKeys() {
        Form3Harness h;
        QVERIFY(h.opened && h.dialog && h.active);
        // A letter as the first key is dropped, and a warning asks for four digits.
        QTest::keyClick(h.account, Qt::Key_A);
        QCOMPARE(h.account->text(), QString());
        QCOMPARE(h.ui.shown, std::vector<MessageBox>{Box("Fyra inledande siffror förväntas!")});

        // Backspace back to the four digits does not complete them again.
        h.ui.shown.clear();
        QTest::keyClicks(h.account, "1930");
        QCOMPARE(h.account->text(), QString("1930 KASSA"));
        h.account->setFocus();
        h.account->end(false);
        // Six backspaces remove " KASSA", leaving only the digits.
        for (int i = 0; i < 6; ++i) QTest::keyClick(h.account, Qt::Key_Backspace);
        QCOMPARE(h.account->text(), QString("1930"));
        // Typing and deleting a fifth digit brings back the four digits without completing the
        // name again.
        QTest::keyClick(h.account, Qt::Key_5);
        QTest::keyClick(h.account, Qt::Key_Backspace);
        QCOMPARE(h.account->text(), QString("1930"));

        // Enter past the digits: only the Tab message, without an icon.
        QTest::keyClick(h.account, Qt::Key_Return);
        QCOMPARE(h.ui.shown,
                 std::vector<MessageBox>{Box(
                     "Använd Tab-tangenten eller markera med musen för att byta inmatningsfält.",
                     Icon::None)});
        QVERIFY(h.dialog && h.dialog->isVisible());

        h.ui.shown.clear();
        h.account->clear();
        // With kontonamn at 0 the completion tool is off: the digits stay as typed and the focus
        // does not move.
        h.window->settings.tools.kontonamn = 0;
        QTest::keyClicks(h.account, "1920");
        QCOMPARE(h.account->text(), QString("1920"));
        QCOMPARE(h.focus(), h.account);

        h.account->clear();
        // The warning comes as soon as four digits below 1000 are typed.
        QTest::keyClicks(h.account, "0999");
        QCOMPARE(h.ui.shown, std::vector<MessageBox>{Box("Kontonummer minst 1000!")});
        QTest::keyClicks(h.account, " X");
        // Spara refuses the account again, now with the range message, and keeps both the text and
        // the dialog.
        h.Spara();
        QCOMPARE(h.ui.shown.back(), Box("Ingående saldo endast för konto 1000-2999!"));
        QCOMPARE(h.account->text(), QString("0999 X"));
        QVERIFY(h.dialog->isVisible());
    }

    void amountFieldKeysAndArrows() {
        Form3Harness h;
        QVERIFY(h.opened && h.dialog && h.active);
        h.amount->setFocus();
        // A period is shown as the decimal comma, and letters are dropped without a message.
        QTest::keyClicks(h.amount, "12.5x");
        QCOMPARE(h.amount->text(), QString("12,5"));
        QVERIFY(h.ui.shown.empty());
        // Enter in the amount field only shows the Tab message, without an icon, and leaves the
        // text and focus unchanged.
        QTest::keyClick(h.amount, Qt::Key_Enter);
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0].icon, Icon::None);
        QCOMPARE(h.amount->text(), QString("12,5"));
        QCOMPARE(h.focus(), h.amount);

        // With piltangenter at 0 the arrows move the cursor inside the field: Up to the start,
        // Down to the end of "12,5", which is position 4.
        h.window->settings.tools.piltangenter = 0;
        QTest::keyClick(h.amount, Qt::Key_Up);
        QCOMPARE(h.amount->cursorPosition(), 0);
        QTest::keyClick(h.amount, Qt::Key_Down);
        QCOMPARE(h.amount->cursorPosition(), 4);
        QCOMPARE(h.focus(), h.amount);

        // With piltangenter at -1 the arrows move between fields, and leaving the amount this way
        // normalizes it to 12,50+.
        h.window->settings.tools.piltangenter = -1;
        QTest::keyClick(h.amount, Qt::Key_Up);
        QCOMPARE(h.focus(), h.account);
        QCOMPARE(h.amount->text(), QString("12,50+"));
        QTest::keyClick(h.account, Qt::Key_Down);
        QCOMPARE(h.focus(), h.amount);
    }

    void refusedAmountsAndTheReminder() {
        Form3Harness h;
        QVERIFY(h.opened && h.dialog && h.active);
        std::string before = test::ReadAll(h.dir.File("test.bok"));
        h.account->setText("1920 BANK");
        // One billion is refused with the amount-limit message; both fields keep their text and
        // the file stays byte-identical.
        h.amount->setText("1000000000");
        h.Spara();
        QCOMPARE(h.ui.shown.back().text,
                 std::string("Felaktig beloppangivelse! Belopp < 1 miljard tillåtet. "));
        QCOMPARE(h.account->text(), QString("1920 BANK"));
        QCOMPARE(h.amount->text(), QString("1000000000"));
        QVERIFY(test::ReadAll(h.dir.File("test.bok")) == before);

        // Spara with an amount field never visited stores 0.
        h.ui.shown.clear();
        h.amount->clear();
        // A name different from the stored one renames the account, and an amount left empty
        // stores 0.
        h.account->setText("1930 KASSAN");
        h.Spara();
        QVERIFY(h.ui.shown.empty());
        QCOMPARE(h.Stored(1930).name, std::string("KASSAN       "));
        QCOMPARE(h.Stored(1930).opening_balance, 0.0);

        h.account->setText("1920 BANK");
        h.amount->setText("50000,00+");
        h.Spara();
        // 50000 on 1920 alone leaves debit and credit unequal, so Avbryt shows the reminder and
        // still closes the dialog.
        h.Avbryt();  // a reminder, not a refusal
        QCOMPARE(h.ui.shown,
                 std::vector<MessageBox>{Box("Debetsumman är ej lika med kreditsumman!")});
        QTRY_VERIFY(!h.dialog);

        // The close box closes without the test.
        h.ui.shown.clear();
        // Triggering the menu item again builds a new dialog with empty fields.
        h.window->action("ingaende_saldo")->trigger();
        auto* again = h.window->findChild<OpeningBalanceDialog*>("Form3");
        QVERIFY(again);
        QCOMPARE(again->findChild<QLineEdit*>("Text1")->text(), QString());  // a fresh dialog
        QPointer<OpeningBalanceDialog> alive(again);
        // close() is not Avbryt: no balance check is made and no box is shown.
        again->close();
        QTRY_VERIFY(!alive);
        QVERIFY(h.ui.shown.empty());
    }

    void aFailedWriteKeepsTheFields() {
        Form3Harness h;
        QVERIFY(h.opened && h.dialog);
        // Closing the ledger and deleting its file makes the next write fail.
        h.window->ledger()->Close();
        std::filesystem::remove(h.dir.File("test.bok"));
        h.account->setText("1920 BANK");
        h.amount->setText("100,00+");
        h.Spara();
        // The failed write is reported but is not fatal. The terminator is not called, the fields
        // keep their text and the new opening balance stays in memory, so Spara can be tried
        // again.
        QCOMPARE(h.ui.shown, std::vector<MessageBox>{Box("Felaktig inmatning!")});
        QVERIFY(!h.terminator.ended);
        QCOMPARE(h.account->text(), QString("1920 BANK"));
        QCOMPARE(h.window->ledger()->accounts.at(1920).opening_balance, 100.0);
    }
};

// The moc output is included because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(OpeningBalanceDialogTest)
#include "opening_balance_dialog_test.moc"
