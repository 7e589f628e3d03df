/*
 * Tests the entry window's rules as plain functions. The key filters return a KeyVerdict for each
 * field. The account field completes names and reports out-of-range numbers, and amounts are
 * normalised and balanced when their field is left. The tests also cover the arrow-key move table,
 * the tool flags and today's date as six digits. Each test feeds in inputs and compares the
 * returned verdict or text with a table, so a rule change has to be made together with its table.
 */
#include "entry/entry_rules.h"

#include <gtest/gtest.h>

#include "entry/entry_tools.h"

namespace mivra {
namespace {

// This is the notice for Enter pressed in the date or text field.
const std::string kEnterText =
    "Använd Tab-tangenten eller markera med musen för att byta inmatningsfält.";

// length matters only to the account field and markor only to the amount field; the other fields
// ignore them.
struct KeyCase {
    const char* field;
    char key;
    std::size_t length;  // the account field's length before the key
    bool markor;
    bool accepted;
    char typed;  // what goes in when accepted
    bool beep;
    std::optional<Icon> notice;  // the Enter message, with this icon
    const char* refusal;         // the message after the beep, or nullptr
    bool advance;
};

// Dispatches on the field name. after_backspace starts false on every call, so the flag's own
// effect is tested separately.
KeyVerdict Press(const KeyCase& c) {
    std::string field = c.field;
    if (field == "date") return DateKeyPress(c.key);
    if (field == "text") return TextKeyPress(c.key);
    bool after_backspace = false;
    if (field == "account") return AccountKeyPress(c.key, c.length, after_backspace);
    return AmountKeyPress(c.key, c.markor);
}

TEST(EntryKeys, EachFieldTakesItsOwnKeys) {
    // The account field refuses a letter while fewer than four characters come before it (length
    // 3) and takes it at 4. In an amount, a period goes in as a comma. With markor on, a sign key
    // goes in and also advances. Enter in the text field is accepted but still brings the notice.
    const KeyCase cases[] = {
        {"date", '7', 0, true, true, '7', false, {}, nullptr, false},
        {"date", kBackspaceKey, 0, true, true, kBackspaceKey, false, {}, nullptr, false},
        {"date", 'a', 0, true, false, 0, true, {}, nullptr, false},
        {"date", '-', 0, true, false, 0, true, {}, nullptr, false},
        // Enter in the date field: the message, then the beep.
        {"date", kEnterKey, 0, true, false, 0, true, Icon::Warning, nullptr, false},
        {"text", 'x', 0, true, true, 'x', false, {}, nullptr, false},
        {"text", kEnterKey, 0, true, true, kEnterKey, false, Icon::Warning, nullptr, false},
        {"account", '1', 0, true, true, '1', false, {}, nullptr, false},
        {"account", 'b', 3, true, false, 0, true, {}, "Fyra inledande siffror förväntas!", false},
        {"account", 'b', 4, true, true, 'b', false, {}, nullptr, false},
        {"account", kEnterKey, 2, true, false, 0, true, Icon::None,
         "Fyra inledande siffror förväntas!", false},
        {"account", kEnterKey, 9, true, true, kEnterKey, false, Icon::None, nullptr, false},
        {"amount", '5', 0, true, true, '5', false, {}, nullptr, false},
        {"amount", '.', 0, true, true, ',', false, {}, nullptr, false},
        {"amount", '-', 0, true, true, '-', false, {}, nullptr, true},
        {"amount", '+', 0, true, true, '+', false, {}, nullptr, true},
        {"amount", '-', 0, false, true, '-', false, {}, nullptr, false},
        {"amount", 'k', 0, true, false, 0, true, {}, nullptr, false},
        {"amount", ' ', 0, true, false, 0, true, {}, nullptr, false},
        {"amount", kEnterKey, 0, true, false, 0, true, Icon::None, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " key " + std::to_string(int(c.key)));
        KeyVerdict v = Press(c);
        EXPECT_EQ(v.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(v.key, c.typed);
        }
        EXPECT_EQ(v.beep, c.beep);
        EXPECT_EQ(v.advance, c.advance);
        // ASSERT first so the notice is dereferenced only when both sides agree it is there.
        ASSERT_EQ(v.notice.has_value(), c.notice.has_value());
        if (c.notice) {
            EXPECT_EQ(v.notice->text, kEnterText);
            EXPECT_EQ(v.notice->icon, *c.notice);
            EXPECT_EQ(v.notice->title, "Felmeddelande");
        }
        ASSERT_EQ(v.refusal.has_value(), c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_EQ(v.refusal->text, c.refusal);
            EXPECT_EQ(v.refusal->icon, Icon::Warning);
        }
    }
}

TEST(EntryKeys, EveryAccountKeySetsTheBackspaceFlag) {
    // Any key, accepted or refused, sets the flag to whether that key was Backspace.
    bool after_backspace = false;
    (void)AccountKeyPress(kBackspaceKey, 5, after_backspace);
    EXPECT_TRUE(after_backspace);
    (void)AccountKeyPress('x', 2, after_backspace);  // refused, and still the flag goes back
    EXPECT_FALSE(after_backspace);
}

class Completion : public ::testing::Test {
  protected:
    // Only 1920 and 9100 get names, stored with trailing blanks; every other account is unnamed.
    Completion() {
        accounts.at(1920).name = "BANK         ";
        accounts.at(9100).name = "SPECIAL      ";
    }
    AccountTable accounts;
};

TEST_F(Completion, FourDigitsOfANamedAccountGetTheName) {
    // With the default options and no Backspace before it, four digits of a named account complete
    // to the number, a blank and the trimmed name, and focus moves on.
    AccountChange c = AccountFieldChangeRule("1920", accounts, {}, false);
    EXPECT_FALSE(c.message);
    EXPECT_EQ(c.completed, "1920 BANK");
    EXPECT_TRUE(c.advance);

    // Moving on after completion needs the Markor option.
    EXPECT_FALSE(AccountFieldChangeRule("1920", accounts, {.markor = false}, false).advance);
    // Without the tool, after Backspace, or for an unnamed account: no name.
    EXPECT_FALSE(AccountFieldChangeRule("1920", accounts, {.kontonamn = false}, false).completed);
    EXPECT_FALSE(AccountFieldChangeRule("1920", accounts, {}, true).completed);
    AccountChange unnamed = AccountFieldChangeRule("1930", accounts, {}, false);
    EXPECT_FALSE(unnamed.completed);
    EXPECT_FALSE(unnamed.advance);
    // Only exactly four characters are acted on: the completed text itself is left alone.
    EXPECT_FALSE(AccountFieldChangeRule("192", accounts, {}, false).completed);
    EXPECT_FALSE(AccountFieldChangeRule("1920 BANK", accounts, {}, false).completed);
    // Five characters get no range message either.
    EXPECT_FALSE(AccountFieldChangeRule("19200", accounts, {}, false).message);
}

TEST_F(Completion, AccountsOutsideTheReportedRangeAreReported) {
    AccountChange low = AccountFieldChangeRule("0999", accounts, {}, false);
    ASSERT_TRUE(low.message);
    // Accounts below 1000 get a warning and are not completed.
    EXPECT_EQ(low.message->text, "Kontonummer minst 1000!");
    EXPECT_EQ(low.message->icon, Icon::Warning);
    EXPECT_FALSE(low.completed);

    // 9100 is above 8989, so it gets an information note, but the name is still completed.
    AccountChange high = AccountFieldChangeRule("9100", accounts, {}, false);
    ASSERT_TRUE(high.message);
    EXPECT_EQ(high.message->title, "Viktigt meddelande");
    EXPECT_EQ(high.message->text,
              "Kontonummer större än 8989 behandlas ej vid uttag av Rapporter.");
    EXPECT_EQ(high.message->icon, Icon::Information);
    EXPECT_EQ(high.completed, "9100 SPECIAL");

    // The boundary is exact: 8990 is reported and 8989 is not.
    EXPECT_TRUE(AccountFieldChangeRule("8990", accounts, {}, false).message);
    EXPECT_FALSE(AccountFieldChangeRule("8989", accounts, {}, false).message);
    // The opening-balance dialog does not warn about high accounts.
    EXPECT_FALSE(
        AccountFieldChangeRule("9100", accounts, {.warn_high_accounts = false}, false).message);
}

TEST(AmountNormalForm, AsTheFieldShowsItWhenLeft) {
    // A comma or a period is accepted as the decimal point, and a missing sign means plus. The
    // value is rounded to two decimals, so 1,005 gives 1,01+. Anything that rounds to zero, such
    // as 0,004-, leaves the field empty.
    const std::pair<const char*, const char*> cases[] = {
        {"12.5", "12,50+"},
        {"12,5", "12,50+"},
        {"125-", "125,00-"},
        {"125", "125,00+"},
        {"0", ""},
        {"", ""},
        {"0,004-", ""},
        {"1,005", "1,01+"},
        {"100,00+", "100,00+"},
        {"99999999,99", "99999999,99+"},
    };
    for (const auto& [typed, shown] : cases) EXPECT_EQ(NormaliseAmountText(typed), shown) << typed;
}

struct LeftCase {
    std::array<std::string, kVoucherRows> amounts;
    int row;
    bool belopp;
    bool bekrafta;
    const char* text;
    bool focus_to_post;
};

TEST(AmountLeaving, BalancingAmountAndConfirmation) {
    // Here -125 plus 100 leaves 25 to balance, so an empty row gets 25,00+ when Belopp is on. When
    // a row's amount makes debit equal credit, Bekräfta sends focus to Bokför.
    const LeftCase cases[] = {
        // The third row left empty with Belopp on gets what balances the voucher.
        {{"125,00-", "100,00+"}, 2, true, true, "25,00+", true},
        {{"125,00-", "100,00+"}, 2, false, true, "", false},
        // An empty field of a balanced voucher stays empty, and Bokför is not preselected.
        {{"125,00-", "125,00+"}, 2, true, true, "", false},
        // The amount that makes the voucher balance preselects Bokför.
        {{"125,00-", "100,00+", "25"}, 2, false, true, "25,00+", true},
        {{"125,00-", "100,00+", "25"}, 2, false, false, "25,00+", false},
        // Any empty field gets the balancing amount, not only the last one.
        {{"125,00-", "", "100,00+"}, 1, true, false, "25,00+", false},
        {{"12.5"}, 0, false, true, "12,50+", false},
        {{"0"}, 0, false, true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AmountLeft left = AmountFieldLeftRule(c.amounts, c.row, c.belopp, c.bekrafta);
        EXPECT_EQ(left.text, c.text);
        EXPECT_EQ(left.focus_to_post, c.focus_to_post);
    }
}

TEST(ArrowKeys, TheMoveTable) {
    using F = EntryField;
    using K = FieldKind;
    // The fields form one ring: date, text, then the account and amount of each row in turn, and
    // after amount 9 back to the date.
    const std::tuple<F, F, F> table[] = {
        {F{K::Date}, F{K::Amount, 9}, F{K::Text}},
        {F{K::Text}, F{K::Date}, F{K::Account, 0}},
        {F{K::Account, 0}, F{K::Text}, F{K::Amount, 0}},
        {F{K::Account, 4}, F{K::Amount, 3}, F{K::Amount, 4}},
        {F{K::Account, 9}, F{K::Amount, 8}, F{K::Amount, 9}},
        {F{K::Amount, 0}, F{K::Account, 0}, F{K::Account, 1}},
        {F{K::Amount, 8}, F{K::Account, 8}, F{K::Account, 9}},
        {F{K::Amount, 9}, F{K::Account, 9}, F{K::Date}},
    };
    for (const auto& [from, up, down] : table) {
        EXPECT_EQ(ArrowTarget(from, ArrowKey::Up), up);
        EXPECT_EQ(ArrowTarget(from, ArrowKey::Down), down);
    }
    // Up puts the amount's caret at 0; Down puts it at the position passed in.
    EXPECT_EQ(AmountCaretForArrow(ArrowKey::Up, 7), 0u);
    EXPECT_EQ(AmountCaretForArrow(ArrowKey::Down, 7), 7u);
    EXPECT_EQ(AmountCaretForArrow(ArrowKey::Down, 12), 12u);
    // Leaving amount 3 goes to the next row's account; leaving the last amount goes to the Bokför
    // button.
    EXPECT_EQ(FieldAfterAmount(3), (F{K::Account, 4}));
    EXPECT_EQ(FieldAfterAmount(9), (F{K::PostButton}));
}

TEST(EntryTools, ItemsFlagsAndMessages) {
    EntryTools tools;  // defaults: on, on, on, off, on, off
    const bool defaults[] = {true, true, true, false, true, false};
    for (std::size_t i = 0; i < kEntryTools.size(); ++i)
        EXPECT_EQ(ToolOn(tools, kEntryTools[i]), defaults[i]);
    // ToolFlag returns a reference, so writing through it changes the struct, and -1 is stored as
    // it is.
    ToolFlag(tools, EntryTool::Belopp) = -1;
    EXPECT_EQ(tools.belopp, -1);
    EXPECT_STREQ(ToolText(EntryTool::Markor).object_name, "Markor");
    EXPECT_STREQ(ToolText(EntryTool::Markor).caption, "Markör");
    EXPECT_STREQ(ToolText(EntryTool::Piltangenter).object_name, "piltangenter");
    EXPECT_STREQ(ToolText(EntryTool::Bekrafta).message,
                 "Verktyget Bekräfta gör knappen Bokför förvald då debetsumman = kreditsumman. "
                 "Verktyget aktiveras och avaktiveras med detta menyval.");
}

TEST(DateField, TodayAsSixDigits) {
    // The year is cut to two digits, so 2000 gives 00 and 1999 gives 99, with the month and day
    // zero-padded.
    EXPECT_EQ(DateFieldText({2015, 3, 15}), "150315");
    EXPECT_EQ(DateFieldText({2000, 1, 1}), "000101");
    EXPECT_EQ(DateFieldText({1999, 12, 31}), "991231");
}

}  // namespace
}  // namespace mivra
