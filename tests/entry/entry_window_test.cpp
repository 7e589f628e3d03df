// The entry window driven by object name: layout, the key, change and focus
// rules of the fields, the Verktyg tools, Rensa and Bokför.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <sstream>

#include "cli/commands.h"
#include "entry/entry_panel.h"
#include "entry/guide.h"
#include "entry/posting.h"
#include "ledger/create_ledger.h"
#include "shell/command_hooks.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Expected text of the message shown for Return in the date and text fields;
// enterIsExplainedInEveryField compares it whole.
const QString kEnterText =
    QString::fromUtf8("Använd Tab-tangenten eller markera med musen för att byta inmatningsfält.");

// Each test builds its own Rig: a ledger with four accounts and one posted voucher, opened in a
// window harness, with the window shown and active and the message list emptied, so only messages
// caused by the test are counted.
struct Rig {
    Rig() {
        raw.SetAccount(1920, "BANK", 0, 0);
        raw.SetAccount(2640,
                       "ING\xC5"
                       "ENDE MOMS",
                       0, 0);
        raw.SetAccount(6900, "\xD6VR KOSTNADER", 0, 0);
        raw.SetAccount(9100, "SPECIAL", 0, 0);
        // The single voucher makes the ledger non-empty, so startup shows no guide and the voucher
        // label starts at 2; bokforPostsAndMovesOn then reads voucher 2 back and sees the label
        // move to 3.
        raw.AddVoucher({150101, "F\xD6RSTA", {{1920, 1}, {6900, -1}}, {}});
        // Accounts 1920 and 6900 are set again with last argument 1 and -1, the same figures as
        // the voucher's two rows.
        raw.SetAccount(1920, "BANK", 0, 1);
        raw.SetAccount(6900, "\xD6VR KOSTNADER", 0, -1);
        h.Open(raw);
        h.window->show();
        h.window->activateWindow();
        // focus() reads QApplication::focusWidget, which has nothing to report unless the window
        // is active, so every focus check depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        // Opening may record messages; clearing them keeps shown.empty() and messages() about the
        // test alone.
        h.ui.shown.clear();
    }
    QLineEdit* field(const QString& name) const { return h.window->findChild<QLineEdit*>(name); }
    // Rows run from 0 to 9; account fields are named Text3(row) and amount fields Text4(row).
    QLineEdit* account(int row) const { return field(QStringLiteral("Text3(%1)").arg(row)); }
    QLineEdit* amount(int row) const { return field(QStringLiteral("Text4(%1)").arg(row)); }
    QPushButton* button(const char* name) const { return h.window->findChild<QPushButton*>(name); }
    // The application's focus widget is read rather than a single field, so moves to the buttons
    // or the date field are seen too.
    QWidget* focus() const { return QApplication::focusWidget(); }
    EntryPanel& panel() const { return *EntryPanel::Of(*h.window); }
    EntryTools& tools() { return h.window->settings.tools; }

    // Puts the focus in the field and types, key by key.
    void type(QLineEdit* edit, const QString& keys) {
        // A mouse focus reason leaves the text unselected in QLineEdit, so the keys are added to
        // what the field holds instead of replacing it.
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(edit, keys);
    }
    // Sends Tab to whichever widget holds focus now, so calls in a row walk the tab order.
    void tab() { QTest::keyClick(focus(), Qt::Key_Tab); }
    // Texts of all message boxes the harness has recorded, in the order they were shown.
    QStringList messages() const {
        QStringList texts;
        for (const auto& box : h.ui.shown) texts << QString::fromStdString(box.text);
        return texts;
    }

    test::RawLedger raw;
    test::WindowHarness h;
};

}  // namespace

class EntryWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void controlsStandAtTheirPlacesInTabOrder() {
        Rig r;
        // Positions and sizes are given in twips and pass through Twips before they are compared
        // with the widget geometry.
        struct Place {
            const char* name;
            int x, y, w, h;
        } const places[] = {
            {"Command1", 2640, 240, 1095, 375},  {"Command2", 3840, 240, 1095, 375},
            {"Command3", 5040, 240, 1095, 375},  {"Label2", 240, 600, 855, 255},
            {"Text1", 1200, 600, 755, 240},      {"Text2", 1200, 960, 2895, 240},
            {"Label4", 240, 1320, 855, 255},     {"Label15", 240, 4560, 855, 255},
            {"Text3(0)", 1200, 1320, 2295, 240}, {"Text3(9)", 1200, 4560, 2295, 240},
            {"Label5", 3840, 1320, 615, 255},    {"Label24", 3840, 4560, 615, 255},
            {"Text4(0)", 4560, 1320, 1575, 240}, {"Text4(9)", 4560, 4560, 1575, 240},
        };
        // Only the first and last row are listed: row 0 at y 1320 and row 9 at y 4560 put the rows
        // (4560 - 1320) / 9 = 360 twips apart.
        for (const auto& p : places) {
            QWidget* w = r.h.window->findChild<QWidget*>(p.name);
            QVERIFY2(w, p.name);
            QCOMPARE(w->geometry(), QRect(Twips(p.x), Twips(p.y), Twips(p.w), Twips(p.h)));
        }
        QCOMPARE(r.button("Command1")->text(), QString::fromUtf8("Bokför"));
        QCOMPARE(r.h.window->findChild<QLabel*>("Label16")->text(), QString("Belopp:"));
        // The date takes six characters and the text 23, which is also the padded length of the
        // stored voucher text checked in bokforPostsAndMovesOn.
        QCOMPARE(r.field("Text1")->maxLength(), 6);
        QCOMPARE(r.field("Text2")->maxLength(), 23);
        QCOMPARE(r.account(3)->maxLength(), 18);
        // Twelve characters for a typed amount; the 100-million test shows a normalised text can
        // grow past this.
        QCOMPARE(r.amount(3)->maxLength(), 12);
        QVERIFY(r.amount(3)->alignment() & Qt::AlignRight);
        QVERIFY(QFontInfo(r.field("Text1")->font()).fixedPitch());

        QStringList order;
        r.field("Text1")->setFocus(Qt::MouseFocusReason);
        // Two header fields, twenty row fields and three buttons make 25 stops; the name is taken
        // before each Tab, so the list holds one full round without wrapping back to Text1.
        for (int i = 0; i < 25; ++i) {
            order << r.focus()->objectName();
            r.tab();
        }
        QStringList expected{"Text1", "Text2"};
        for (int row = 0; row < 10; ++row)
            expected << QStringLiteral("Text3(%1)").arg(row)
                     << QStringLiteral("Text4(%1)").arg(row);
        expected << "Command1"
                 << "Command2"
                 << "Command3";
        QCOMPARE(order, expected);
    }

    void accountNamesAreCompletedAndBackspaceKeepsThemAway() {
        Rig r;
        // With the default tools, four digits complete the account name and move the focus on to
        // the row's amount.
        r.type(r.account(0), "1920");
        QCOMPARE(r.account(0)->text(), QString("1920 BANK"));
        QCOMPARE(r.focus(), r.amount(0));  // Markör

        // Erasing the name back to the digits does not bring it back.
        r.account(0)->setFocus(Qt::MouseFocusReason);
        // end(false) moves the caret to the end without selecting, so the five backspaces remove
        // exactly " BANK".
        r.account(0)->end(false);
        for (int i = 0; i < 5; ++i) QTest::keyClick(r.account(0), Qt::Key_Backspace);
        QCOMPARE(r.account(0)->text(), QString("1920"));
        // A change that ends on the same four digits does not fill the name in again, and the
        // focus stays in the account field.
        QTest::keyClicks(r.account(0), "5");
        QTest::keyClick(r.account(0), Qt::Key_Backspace);
        QCOMPARE(r.account(0)->text(), QString("1920"));
        QCOMPARE(r.focus(), r.account(0));

        // Tool flags use 0 for off and -1 for on; with Kontonamn off the digits stay bare and the
        // focus does not move.
        r.tools().kontonamn = 0;
        r.type(r.account(1), "1920");
        QCOMPARE(r.account(1)->text(), QString("1920"));
        QCOMPARE(r.focus(), r.account(1));

        r.tools().kontonamn = -1;
        // With the name on but Markör off, the name is filled in while the focus stays put; none
        // of these accounts produced a message.
        r.tools().markor = 0;
        r.type(r.account(2), "6900");
        QCOMPARE(r.account(2)->text(), QString::fromUtf8("6900 ÖVR KOSTNADER"));
        QCOMPARE(r.focus(), r.account(2));
        QVERIFY(r.h.ui.shown.empty());
    }

    void accountKeysAndRangeMessages() {
        Rig r;
        // Below 1000 the number is kept as typed, but an error text is shown.
        r.type(r.account(0), "0999");
        QCOMPARE(r.account(0)->text(), QString("0999"));
        QCOMPARE(r.messages(), QStringList{QString::fromUtf8("Kontonummer minst 1000!")});

        r.h.ui.shown.clear();
        // Above 8989 the account is still accepted and named, with a warning in a box titled
        // Viktigt meddelande.
        r.type(r.account(1), "9100");
        QCOMPARE(r.messages(),
                 QStringList{QString::fromUtf8(
                     "Kontonummer större än 8989 behandlas ej vid uttag av Rapporter.")});
        QCOMPARE(r.h.ui.shown[0].title, std::string("Viktigt meddelande"));
        QCOMPARE(r.account(1)->text(), QString("9100 SPECIAL"));

        // Letters only after the four digits; each refusal beeps and explains.
        r.h.ui.shown.clear();
        int beeps = r.panel().beep_count();
        // The a is refused with one beep and one message, leaving 12, and the following 2 is still
        // taken.
        r.type(r.account(2), "1a2");
        QCOMPARE(r.account(2)->text(), QString("12"));
        QCOMPARE(r.panel().beep_count(), beeps + 1);
        QCOMPARE(r.messages(), QStringList{QString::fromUtf8("Fyra inledande siffror förväntas!")});
        // Once four digits stand, a space and letters are taken as typed; only leaving the field
        // with Tab turns them to upper case.
        QTest::keyClicks(r.account(2), "34 hyra");
        QCOMPARE(r.account(2)->text(), QString("1234 hyra"));
        r.tab();
        QCOMPARE(r.account(2)->text(), QString("1234 HYRA"));  // upper case on leaving
    }

    void amountFieldsNormaliseAndMoveOn() {
        Rig r;
        // A trailing sign ends the amount: it gets two decimals with a comma, and Markör moves the
        // focus to the next row's account.
        r.type(r.amount(0), "125-");
        QCOMPARE(r.amount(0)->text(), QString("125,00-"));
        QCOMPARE(r.focus(), r.account(1));
        // The sign in the last row moves the focus out of the rows to Bokför.
        r.type(r.amount(9), "7+");
        QCOMPARE(r.amount(9)->text(), QString("7,00+"));
        QCOMPARE(r.focus(), r.button("Command1"));

        // A typed point is shown as a comma.
        r.type(r.amount(1), "12.5");
        QCOMPARE(r.amount(1)->text(), QString("12,5"));
        int beeps = r.panel().beep_count();
        // A letter in an amount beeps but, unlike in the account field, shows no message.
        QTest::keyClicks(r.amount(1), "x");
        QCOMPARE(r.panel().beep_count(), beeps + 1);
        QVERIFY(r.h.ui.shown.empty());
        // Leaving an unsigned amount adds two decimals and a plus sign.
        r.tab();
        QCOMPARE(r.amount(1)->text(), QString("12,50+"));

        // Without Markör a sign just ends up in the field.
        r.tools().markor = 0;
        r.type(r.amount(2), "5-");
        QCOMPARE(r.focus(), r.amount(2));
        r.tab();
        QCOMPARE(r.amount(2)->text(), QString("5,00-"));
        // A zero amount is cleared on leaving.
        r.type(r.amount(3), "0");
        r.tab();
        QCOMPARE(r.amount(3)->text(), QString());
    }

    void balancingAmountAndConfirmation() {
        Rig r;
        // With Belopp on, tabbing out of an empty amount field fills in what balances the rows:
        // 125,00- and 100,00+ leave 25,00 missing on the debit side.
        r.tools().belopp = -1;
        r.type(r.amount(0), "125-");
        r.type(r.amount(1), "100+");
        r.amount(2)->setFocus(Qt::TabFocusReason);
        r.tab();
        QCOMPARE(r.amount(2)->text(), QString("25,00+"));
        QCOMPARE(r.focus(), r.button("Command1"));  // Bekräfta: the voucher balances

        // An empty field of a balanced voucher stays empty and moves nothing.
        r.amount(3)->setFocus(Qt::TabFocusReason);
        r.tab();
        QCOMPARE(r.amount(3)->text(), QString());
        // The focus goes to the next row's account, the next stop in the tab order.
        QCOMPARE(r.focus(), r.account(4));
    }

    void theDifferenceFollowsEveryAmountAsItIsTyped() {
        Rig r;
        // lblDifferens is found by name and starts at 0,00 for the empty voucher.
        QLabel* difference = r.h.window->findChild<QLabel*>("lblDifferens");
        QVERIFY(difference);
        QCOMPARE(difference->text(), QString("0,00"));
        // Debit shows as +, credit as -: what the voucher still lacks is the other side.
        const struct {
            int row;
            const char* keys;
            const char* shown;
        } steps[] = {
            {0, "1250", "1250,00+"},  // unsigned counts as debit, even while typed
            {1, "250,50+", "1500,50+"},
            {2, "1500,50-", "0,00"},
            {3, "0,01-", "0,01-"},
        };
        // Each check runs right after the keys with the focus still in the field, so the label
        // must follow every change rather than wait for the field to be left; step three brings
        // 1250 + 250,50 - 1500,50 to zero, shown without a sign.
        for (const auto& step : steps) {
            r.type(r.amount(step.row), QString::fromLatin1(step.keys));
            QCOMPARE(difference->text(), QString::fromLatin1(step.shown));
        }
        // Rensa sets the label back to 0,00 along with the fields.
        r.button("Command2")->click();  // Rensa
        QCOMPARE(difference->text(), QString("0,00"));
    }

    void enterIsExplainedInEveryField() {
        Rig r;
        int beeps = r.panel().beep_count();
        r.field("Text1")->setFocus(Qt::MouseFocusReason);
        // Return in the date field shows the explanation with a warning icon and beeps once.
        QTest::keyClick(r.field("Text1"), Qt::Key_Return);
        QCOMPARE(r.messages(), QStringList{kEnterText});
        QCOMPARE(r.h.ui.shown[0].icon, Icon::Warning);
        QCOMPARE(r.panel().beep_count(), beeps + 1);

        r.h.ui.shown.clear();
        // The key goes straight to Text2; the same text appears, but no beep is added.
        QTest::keyClick(r.field("Text2"), Qt::Key_Return);
        QCOMPARE(r.messages(), QStringList{kEnterText});
        QCOMPARE(r.panel().beep_count(), beeps + 1);  // the text field does not beep

        r.h.ui.shown.clear();
        // Keypad Enter in an amount field gives one message with no icon and a second beep.
        QTest::keyClick(r.amount(0), Qt::Key_Enter);
        QCOMPARE(r.h.ui.shown.size(), size_t{1});
        QCOMPARE(r.h.ui.shown[0].icon, Icon::None);
        QCOMPARE(r.panel().beep_count(), beeps + 2);
    }

    void arrowKeysMoveWithTheToolAndPlaceTheCaretWithout() {
        Rig r;
        // Before piltangenter is set to -1, Up and Down only move the caret, to the start (0) and
        // past the four digits (4), and the focus stays.
        r.type(r.amount(4), "1234");
        QTest::keyClick(r.amount(4), Qt::Key_Up);
        QCOMPARE(r.amount(4)->cursorPosition(), 0);
        QTest::keyClick(r.amount(4), Qt::Key_Down);
        QCOMPARE(r.amount(4)->cursorPosition(), 4);
        QCOMPARE(r.focus(), r.amount(4));

        r.tools().piltangenter = -1;
        // With the flag at -1, Down leaves the field for the next row's account.
        QTest::keyClick(r.amount(4), Qt::Key_Down);
        QCOMPARE(r.focus(), r.account(5));
        QCOMPARE(r.amount(4)->text(), QString("1234,00+"));  // left like any field
        QTest::keyClick(r.account(5), Qt::Key_Up);
        QCOMPARE(r.focus(), r.amount(4));
        r.field("Text1")->setFocus(Qt::MouseFocusReason);
        // Up from the date field wraps to the last row's amount.
        QTest::keyClick(r.field("Text1"), Qt::Key_Up);
        QCOMPARE(r.focus(), r.amount(9));
    }

    void rensaEmptiesEverythingAndGoesToTheDate() {
        Rig r;
        // The guide, named Form6, is opened first so Rensa can be seen to close it.
        ShowGuide(*r.h.window);
        QVERIFY(r.h.window->findChild<QWidget*>("Form6"));
        r.type(r.field("Text1"), "150315");
        r.type(r.amount(7), "5");
        // Rensa empties the date, the text and every row, puts the focus in the date field and
        // removes the guide.
        r.button("Command2")->click();
        QCOMPARE(r.field("Text1")->text(), QString());
        QCOMPARE(r.field("Text2")->text(), QString());
        QCOMPARE(r.account(0)->text(), QString());
        QCOMPARE(r.amount(7)->text(), QString());
        QCOMPARE(r.focus(), r.field("Text1"));
        QVERIFY(!r.h.window->findChild<QWidget*>("Form6"));
    }

    void toolItemsSwitchTheirFlagsAndExplainThemselves() {
        Rig r;
        QMenu* verktyg = r.h.window->menu("mnu_verktyg");
        QStringList names;
        // Separators are recorded as "-", so the first six entries checked are the tool actions
        // themselves.
        for (QAction* a : verktyg->actions()) names << (a->isSeparator() ? "-" : a->objectName());
        QCOMPARE(names.mid(0, 6), (QStringList{"Datum", "Kontonamn", "Markor", "Belopp", "Bekrafta",
                                               "piltangenter"}));
        QAction* markor = r.h.window->action("Markor");
        QCOMPARE(markor->text(), QString::fromUtf8("Markör"));
        // Markör starts checked and Belopp unchecked.
        QVERIFY(markor->isChecked());
        QVERIFY(!r.h.window->action("Belopp")->isChecked());

        // One trigger switches the flag to 0, unchecks the action and explains the change in an
        // information box titled Verktyg; the settings now differ from the saved ones.
        markor->trigger();
        QCOMPARE(r.tools().markor, std::int16_t{0});
        QVERIFY(!markor->isChecked());
        QCOMPARE(r.h.ui.shown.size(), size_t{1});
        QCOMPARE(r.h.ui.shown[0].title, std::string("Verktyg"));
        QCOMPARE(r.h.ui.shown[0].icon, Icon::Information);
        QVERIFY(r.h.window->settings != r.h.window->saved_settings);
        // Switching back to -1 makes the settings equal the saved ones again.
        markor->trigger();
        QCOMPARE(r.tools().markor, std::int16_t{-1});
        QVERIFY(r.h.window->settings == r.h.window->saved_settings);

        // A flag read as 1 from the settings file is on, and one click turns it off.
        r.tools().belopp = 1;
        // aboutToShow refreshes the checks from the flags, so the 1 set above shows as checked; a
        // trigger then writes 0.
        emit verktyg->aboutToShow();
        QVERIFY(r.h.window->action("Belopp")->isChecked());
        r.h.window->action("Belopp")->trigger();
        QCOMPARE(r.tools().belopp, std::int16_t{0});
        QVERIFY(!r.h.window->action("Belopp")->isChecked());
    }

    void windowShortcutsActInTheFields() {
        Rig r;
        int fired = 0;
        // Ctrl+Z would otherwise be the field's own undo.
        QAction* a = r.h.window->AddAction(r.h.window->menu("mnu_dagbok"), "test_ctrl_z", "Z",
                                           QKeySequence(Qt::CTRL | Qt::Key_Z));
        connect(a, &QAction::triggered, [&fired] { ++fired; });
        r.type(r.account(0), "1234 abc");
        // The key is sent to the field, yet the window's action fires once and the typed text
        // stays.
        QTest::keyClick(r.account(0), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fired, 1);
        QCOMPARE(r.account(0)->text(), QString("1234 abc"));
    }

    void bokforPostsAndMovesOn() {
        Rig r;
        QAction* recent = r.h.window->action("Verifikationslista_senaste");
        // The action may be absent; when present it is disabled before the first posting and
        // enabled after it.
        if (recent) QVERIFY(!recent->isEnabled());
        r.type(r.field("Text1"), "150315");
        r.type(r.field("Text2"), "kontorsmaterial");
        r.type(r.account(0), "1920");
        // Row 2 is left empty; rows 0, 1 and 3 sum to -125 + 100 + 25 = 0, so the last sign moves
        // the focus to Bokför.
        QTest::keyClicks(r.amount(0), "125-");
        QTest::keyClicks(r.account(1), "6900");
        QTest::keyClicks(r.amount(1), "100+");
        QTest::keyClicks(r.account(3), "2640");
        QTest::keyClicks(r.amount(3), "25+");
        QCOMPARE(r.focus(), r.button("Command1"));
        // Space on the focused button posts; the empty message list shows the posting raised no
        // complaint.
        QTest::keyClick(r.button("Command1"), Qt::Key_Space);
        QVERIFY2(r.h.ui.shown.empty(), qPrintable(r.messages().join('|')));

        // The voucher label goes from 2 to 3, the text and rows are cleared, and the focus lands
        // in the text field.
        QCOMPARE(r.h.window->voucher_label()->text(), QString("3"));
        QCOMPARE(r.field("Text1")->text(), QString("150315"));  // Datum keeps the date
        QCOMPARE(r.field("Text2")->text(), QString());
        QCOMPARE(r.account(0)->text(), QString());
        QCOMPARE(r.amount(3)->text(), QString());
        QCOMPARE(r.focus(), r.field("Text2"));
        if (recent) QVERIFY(recent->isEnabled());

        VoucherRecord v;
        // The posted voucher is read back from the ledger as number 2.
        QVERIFY(r.h.window->ledger()->ReadVoucher(2, v));
        // The text is stored in upper case, padded with spaces to 23 characters.
        QCOMPARE(v.text, std::string("KONTORSMATERIAL        "));
        // Rows keep their positions: the empty row 2 is stored with account 0 and the third filled
        // row stays in slot 3.
        QCOMPARE(v.account[3], std::int16_t{2640});
        QCOMPARE(v.account[2], std::int16_t{0});
        // A credit amount is stored as a negative number.
        QCOMPARE(v.amount[0], -125.0);

        // Without Datum the date goes too and takes the focus.
        r.tools().datum = 0;
        r.type(r.field("Text2"), "B");
        r.type(r.account(0), "1920");
        QTest::keyClicks(r.amount(0), "1+");
        r.type(r.account(1), "6900");
        // The rows +1 and -1 balance, so the focus reaches Bokför.
        QTest::keyClicks(r.amount(1), "1-");
        QCOMPARE(r.focus(), r.button("Command1"));
        QTest::keyClick(r.button("Command1"), Qt::Key_Return);  // Enter posts as well as Space
        // The label moves on from 3 to 4.
        QCOMPARE(r.h.window->voucher_label()->text(), QString("4"));
        QCOMPARE(r.field("Text1")->text(), QString());
        QCOMPARE(r.focus(), r.field("Text1"));
    }

    void anAmountOf100MillionKeepsItsSignAndGetsTheAmountMessage() {
        Rig r;
        r.type(r.field("Text1"), "150430");
        r.type(r.field("Text2"), "X");
        r.type(r.account(0), "1920");
        // Ten characters are typed, but the normalised 100000000,00- has 13, more than the 12 a
        // typed amount can reach.
        QTest::keyClicks(r.amount(0), "100000000-");
        QCOMPARE(r.amount(0)->text(), QString("100000000,00-"));
        QTest::keyClicks(r.amount(0), "1");  // still no more than the field takes typed
        QCOMPARE(r.amount(0)->text(), QString("100000000,00-"));
        r.type(r.account(1), "6900");
        QTest::keyClicks(r.amount(1), "100000000+");
        QCOMPARE(r.amount(1)->text(), QString("100000000,00+"));
        // The rows balance, yet Bokför refuses the voucher with the row-limit text.
        r.button("Command1")->click();
        QCOMPARE(r.messages(), QStringList{QString::fromUtf8(kRowLimitText)});
        // Shortened again, the field is back to its typed length.
        r.amount(0)->setText("5,00-");
        QTest::keyClicks(r.amount(0), "1234567890");
        // After setText of a short value, typing stops at 12 characters again.
        QCOMPARE(r.amount(0)->text().size(), 12);
    }

    void aRefusedVoucherKeepsEveryField() {
        Rig r;
        r.type(r.field("Text1"), "150431");
        r.type(r.field("Text2"), "X");
        r.type(r.account(0), "1920");
        QTest::keyClicks(r.amount(0), "5+");
        r.button("Command1")->click();
        // The date is refused on Bokför with a box titled Felmeddelande, and the fields, the
        // voucher number 2 and the harness's terminator all stay as they were.
        QCOMPARE(r.messages(), QStringList{QString::fromUtf8("Datum felaktigt angivet!")});
        QCOMPARE(r.h.ui.shown[0].title, std::string("Felmeddelande"));
        QCOMPARE(r.field("Text1")->text(), QString("150431"));
        QCOMPARE(r.account(0)->text(), QString("1920 BANK"));
        QCOMPARE(r.amount(0)->text(), QString("5,00+"));
        QCOMPARE(r.h.window->voucher_label()->text(), QString("2"));
        QVERIFY(!r.h.terminator.ended);
    }

    void startupPutsTodaysDateInTheDateField() {
        Rig r;
        // The rows are cleared first so startup starts from an empty form.
        r.panel().ClearVoucherRows();
        // Startup writes the harness's date, 150315, and places the caret after its six
        // characters.
        EntryStartupShown(*r.h.window);
        QCOMPARE(r.field("Text1")->text(), QString("150315"));
        QCOMPARE(r.focus(), r.field("Text1"));
        QCOMPARE(r.field("Text1")->cursorPosition(), 6);
        // The ledger has a voucher: no guide.
        QVERIFY(!r.h.window->findChild<QWidget*>("Form6"));
        QCOMPARE(r.field("Text2")->text(), QString());
    }

    // Two ledgers made the same way must stay byte-equal after the same voucher is posted once
    // through the window and once through the command line.
    void windowAndCommandLinePostTheSameBytes() {
        test::WindowHarness h;
        test::ScriptedUi quiet;
        // The context holds the harness files, a quiet scripted UI, program and document folders
        // and a fixed date.
        CreateContext ctx{
            h.files, quiet, h.dir.File("program"), h.dir.File("Dokument"), {2015, 3, 15}};
        CreateOptions starter{.interactive = false, .starter_chart = true};
        const std::string by_window = h.dir.File("Dokument/fönster.bok");
        const std::string by_cli = h.dir.File("Dokument/kommandorad.bok");
        QVERIFY(CreateLedger(ctx, by_window, starter).ok());
        QVERIFY(CreateLedger(ctx, by_cli, starter).ok());
        // The files already match before either posting, so any later difference would come from
        // the posting paths.
        QVERIFY(test::ReadAll(by_window) == test::ReadAll(by_cli));

        QVERIFY(h.window->OpenLedgerFile(by_window));
        h.window->show();
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        EntryStartupShown(*h.window);  // today's date, and the guide's example for a new ledger
        // Bokför posts the guide example, and the label moves on to 2.
        h.window->findChild<QPushButton*>("Command1")->click();
        QCOMPARE(h.window->voucher_label()->text(), QString("2"));

        std::ostringstream out, err;
        CliIo io{out, err, h.files};
        // The post command carries the guide example's date, text and three rows as the window
        // shows them.
        int code = RunCli({"post", by_cli, "--date", "150315", "--text", "GUIDE EXEMPEL", "--row",
                           "1920 BANK", "125,00-", "--row", "6900 ÖVR KOSTNADER", "100,00+",
                           "--row", "2640 INGÅENDE MOMS", "25,00+"},
                          io);
        QCOMPARE(code, 0);
        // The command exits with 0 and prints 1.
        QCOMPARE(out.str(), std::string("1\n"));
        // The size pins the file length, and the final comparison shows both paths wrote the same
        // bytes.
        QCOMPARE(test::ReadAll(by_window).size(), size_t{290957});
        QVERIFY(test::ReadAll(by_window) == test::ReadAll(by_cli));
    }
};

QTEST_MAIN(EntryWindowTest)
#include "entry_window_test.moc"
