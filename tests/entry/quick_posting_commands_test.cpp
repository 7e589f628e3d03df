// Quick postings A-J through the Snabbkontering menu and the Ctrl+letter keys
// in the entry fields of the real entry window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "entry/entry_panel.h"
#include "entry/quick_postings.h"
#include "support/window_harness.h"
#include "text/cp1252.h"

using namespace mivra;

namespace {

// Wraps the window harness with a ledger holding three named accounts and a stored caption for C.
struct Rig : test::WindowHarness {
    Rig() {
        raw.SetAccount(1920, "BANK", 0, 0);
        raw.SetAccount(6900, "\xD6VR KOSTNADER", 0, 0);
        // An octal escape stops after at most three digits, so unlike the hex form it needs no
        // split before "ENDE".
        raw.SetAccount(2640, "ING\305ENDE MOMS", 0, 0);
        // Gives C a stored caption, so the menu test can tell stored captions apart from bare
        // letters.
        raw.SetQuickPostingText('C', "HYRA");
    }
    // Opens the ledger with `templates` written into it, shows the window and
    // puts today's date in the date field, as start-up does.
    [[nodiscard]] bool Start(const std::vector<std::pair<char, QuickPosting>>& templates = {}) {
        if (!Open(raw)) return false;
        Ledger& l = *window->ledger();
        // Each template is written to the file and its caption set in quick_posting_names, at
        // index letter - 'A', which is where the menu takes its captions from.
        for (const auto& [letter, q] : templates) {
            if (!l.WriteQuickPosting(letter, q)) return false;
            l.quick_posting_names[static_cast<std::size_t>(letter - 'A')] = q.text;
        }
        window->ShowLedger();
        window->show();
        // The window has to be active, otherwise the key clicks would not reach the focused field.
        if (!QTest::qWaitForWindowActive(window.get())) return false;
        panel = EntryPanel::Of(*window);
        if (!panel) return false;
        panel->ShowTodaysDate();
        return true;
    }
    // Finds the menu action by its object name, for example "mnu_autokontering_C".
    QAction* item(char letter) const {
        return window->action((std::string("mnu_autokontering_") + letter).c_str());
    }

    test::RawLedger raw;
    EntryPanel* panel = nullptr;
};

// Fills rows from row 0. The rows not given keep their default values.
QuickPosting Template(const std::string& text, std::vector<std::pair<int, double>> rows) {
    QuickPosting q;
    q.text = PadField(text, kVoucherTextWidth);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        q.account[i] = static_cast<std::int16_t>(rows[i].first);
        q.amount[i] = rows[i].second;
    }
    return q;
}

}  // namespace

class QuickPostingCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void menuHoldsTenItemsCaptionedFromTheLedger() {
        Rig r;
        QVERIFY(r.Start());
        QMenu* quick = r.window->findChild<QMenu*>("mnu_snabbkontering");
        QVERIFY(quick);
        QCOMPARE(quick->title(), QString("Snabbkontering"));
        // The Snabbkontering submenu must hang under the dagbok menu.
        QVERIFY(r.window->menu("mnu_dagbok")->actions().contains(quick->menuAction()));
        QCOMPARE(quick->actions().size(), 10);
        for (char letter = 'A'; letter <= 'J'; ++letter) {
            QAction* a = r.item(letter);
            QVERIFY(a);
            QCOMPARE(quick->actions()[letter - 'A'], a);
            // The shortcuts run from Ctrl+A to Ctrl+J, found by offsetting from Key_A.
            QCOMPARE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + (letter - 'A'))));
            QCOMPARE(a->text(), letter == 'C' ? QString("HYRA") : QString(QChar(letter)));
        }
    }

    void ctrlAOnAnEmptyFormRecallsAndPreselectsBokfor() {
        Rig r;
        QVERIFY(
            r.Start({{'A', Template("GUIDE EXEMPEL", {{1920, -125}, {6900, 100}, {2640, 25}})}}));
        QCOMPARE(r.panel->date_field()->text(), QString("150315"));
        // Ctrl+A is pressed inside the date field, and it has to reach the quick-posting action.
        QTest::keyClick(r.panel->date_field(), Qt::Key_A, Qt::ControlModifier);

        // The template's stored date is 0 and does not replace the date already shown.
        QCOMPARE(r.panel->date_field()->text(), QString("150315"));  // not selected or replaced
        QCOMPARE(r.panel->text_field()->text(), QString("GUIDE EXEMPEL"));
        const char* accounts[] = {"1920 BANK", "6900 ÖVR KOSTNADER", "2640 INGÅENDE MOMS"};
        const char* amounts[] = {"125,00-", "100,00+", "25,00+"};
        for (int row = 0; row < 10; ++row) {
            QCOMPARE(r.panel->account_field(row)->text(),
                     row < 3 ? QString::fromUtf8(accounts[row]) : QString());
            QCOMPARE(r.panel->amount_field(row)->text(),
                     row < 3 ? QString(amounts[row]) : QString());
        }
        // The three amounts add up to zero, so the walk over the rows ends on the post button.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r.panel->post_button()));
        QCOMPARE(r.item('A')->text(), QString("GUIDE EXEMPEL"));
        // The form was empty, so recalling asks nothing.
        QVERIFY(r.ui.shown.empty());
    }

    void recallWithBeloppFillsTheBalancingAmount() {
        Rig r;
        // Switches on the setting that fills an empty amount with the balancing value.
        r.window->settings.tools.belopp = -1;
        QVERIFY(r.Start({{'D', Template("EL", {{1920, -300}, {6900, 0}})}}));
        r.item('D')->trigger();
        // The row 1 amount is 0, so it is filled to balance row 0: -300 + 300 = 0.
        QCOMPARE(r.panel->amount_field(1)->text(), QString("300,00+"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r.panel->post_button()));
    }

    void ctrlBOnAFilledFormAsksAndSavesOnlyOnJa() {
        Rig r;
        QVERIFY(r.Start());
        QLineEdit* text = r.panel->text_field();
        text->setText("  kontorsmaterial");
        // The bare number is completed to "1920 BANK" by the account field's change rule once the
        // fields are saved.
        r.panel->account_field(0)->setText("1920");  // completed by the change rule
        r.panel->amount_field(0)->setText("50.5-");
        r.panel->account_field(1)->setText("6110 KONTORSMTRL");
        r.panel->amount_field(1)->setText("50,5");
        // Clears any messages from start-up so only the question is counted.
        r.ui.shown.clear();

        r.ui.AnswerNext(Answer::No);
        QTest::keyClick(r.panel->amount_field(1), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(r.ui.shown.size(), size_t{1});
        QCOMPARE(r.ui.shown[0], SaveQuickPostingQuestion());
        QCOMPARE(text->text(), QString("  kontorsmaterial"));
        // Answering Nej must leave every field exactly as it was typed.
        QCOMPARE(r.panel->amount_field(0)->text(), QString("50.5-"));
        QCOMPARE(r.item('B')->text(), QString("B"));

        r.ui.AnswerNext(Answer::Yes);
        QTest::keyClick(r.panel->amount_field(1), Qt::Key_B, Qt::ControlModifier);
        // On Ja the fields are normalised before saving: the text is trimmed and upper-cased,
        // "50.5-" becomes "50,50-", and "50,5" without a sign becomes a debit.
        QCOMPARE(text->text(), QString("KONTORSMATERIAL"));
        QCOMPARE(r.panel->account_field(0)->text(), QString("1920 BANK"));
        QCOMPARE(r.panel->amount_field(0)->text(), QString("50,50-"));
        QCOMPARE(r.panel->amount_field(1)->text(), QString("50,50+"));
        QCOMPARE(r.item('B')->text(), QString("KONTORSMATERIAL"));

        QuickPosting stored;
        QVERIFY(r.window->ledger()->ReadQuickPosting('B', stored));
        QCOMPARE(stored.text, PadField("KONTORSMATERIAL", kVoucherTextWidth));
        QCOMPARE(stored.account[0], std::int16_t{1920});
        QCOMPARE(stored.account[1], std::int16_t{6110});
        QCOMPARE(stored.amount[0], -50.5);
        QCOMPARE(stored.amount[1], 50.5);
    }

    void templateWithoutTextKeepsTheLetterAndRecallsIntoTheTextField() {
        Rig r;
        QVERIFY(r.Start());
        r.panel->account_field(0)->setText("1920 BANK");
        r.panel->amount_field(0)->setText("10");
        // The answer is queued before the trigger because the form already holds rows, so the
        // routine asks before saving.
        r.ui.AnswerNext(Answer::Yes);  // store the filled fields
        r.item('E')->trigger();
        // With blank text the caption stays the bare letter.
        QCOMPARE(r.item('E')->text(), QString("E"));

        r.panel->Clear();
        r.item('E')->trigger();
        QCOMPARE(r.panel->account_field(0)->text(), QString("1920 BANK"));
        QCOMPARE(r.panel->amount_field(0)->text(), QString("10,00+"));
        // Text is empty, so recall skips the walk and leaves focus in the text field.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r.panel->text_field()));
        QCOMPARE(r.item('E')->text(), QString("E"));
    }

    void ctrlCInAFieldRunsQuickPostingCAndCopiesNothing() {
        Rig r;
        QVERIFY(r.Start());
        // The clipboard is seeded so the test can see that Ctrl+C did not copy the selection.
        QApplication::clipboard()->setText("före");
        QLineEdit* text = r.panel->text_field();
        text->setText("ABC");
        text->setFocus();
        text->selectAll();
        r.ui.AnswerNext(Answer::No);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(r.ui.shown.size(), size_t{1});
        QCOMPARE(r.ui.shown[0], SaveQuickPostingQuestion());
        // The clipboard still holds the seeded text, so Ctrl+C went to quick posting C and did not
        // copy.
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("före"));
        QCOMPARE(text->text(), QString("ABC"));
        QCOMPARE(r.item('C')->text(), QString("HYRA"));
    }

    void captionWithAnAmpersandIsNoMnemonic() {
        Rig r;
        QVERIFY(r.Start());
        r.panel->text_field()->setText("EL & VATTEN");
        r.ui.AnswerNext(Answer::Yes);  // store the filled fields
        r.item('F')->trigger();
        // The ampersand is doubled so that QAction shows it literally instead of taking it as a
        // mnemonic.
        QCOMPARE(r.item('F')->text(), QString("EL && VATTEN"));
    }
};

QTEST_MAIN(QuickPostingCommandsTest)
#include "quick_posting_commands_test.moc"
