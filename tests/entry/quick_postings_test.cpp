/*
 * Tests UseQuickPosting and its helpers against a ledger file into which template records are
 * written by hand at fixed offsets. FakeForm stands in for the entry fields and applies the entry
 * window's own rules: account completion with its messages, the amount rule when a field is left,
 * and upper-casing of the text. Recalling a template into an empty form fills its rows, then runs
 * the field rules row by row until a field needs typing. On a filled form the routine asks first
 * and, on Ja, normalises and stores the fields instead. Read and write failures are reported and
 * leave the file and the caption unchanged.
 */
#include "entry/quick_postings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

using Rows = std::vector<std::pair<int, double>>;  // (account, amount) from row 0

// One quick-posting record, encoded from the file layout by hand.
std::string TemplateBytes(const std::string& text, const Rows& rows, std::int32_t date = 0) {
    // A record is 127 bytes: a 4-byte date at 0, 23 text bytes at 4, ten 2-byte accounts from 27,
    // and ten 8-byte doubles from 47 (47 + 80 = 127).
    std::string b(127, '\0');
    std::memcpy(b.data(), &date, 4);
    // The text is cut or padded with blanks to exactly 23 bytes.
    std::string t = text.substr(0, 23);
    t.resize(23, ' ');
    std::memcpy(b.data() + 4, t.data(), 23);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto account = static_cast<std::int16_t>(rows[i].first);
        std::memcpy(b.data() + 27 + 2 * i, &account, 2);
        std::memcpy(b.data() + 47 + 8 * i, &rows[i].second, 8);
    }
    return b;
}

std::size_t TemplateOffset(char letter) {
    // Records lie back to back. For example 'C' gives 254 + 2 * 127 = 508.
    return 254 + static_cast<std::size_t>(letter - 'A') * 127;
}

// The entry fields with the entry window's own rules, for the routine to drive.
class FakeForm final : public QuickPostingForm {
  public:
    FakeForm(const AccountTable& accounts, UserInterface& ui) : accounts_(accounts), ui_(ui) {}

    std::string Text() const override { return text; }
    void SetText(std::string_view t) override { text = t; }
    std::string Account(int row) const override { return accounts[Row(row)]; }
    // Setting an account runs the change rule as a typed change would. When that rule completes
    // the text, SetAccount runs again with the completed text.
    void SetAccount(int row, std::string_view t) override {
        accounts[Row(row)] = t;
        AccountFieldChanged(row);  // a change of the field
    }
    std::string Amount(int row) const override { return amounts[Row(row)]; }
    void SetAmount(int row, std::string_view t) override { amounts[Row(row)] = t; }

    void AccountFieldChanged(int row) override {
        AccountChange c =
            AccountFieldChangeRule(accounts[Row(row)], accounts_, {kontonamn, markor, true}, false);
        if (c.message) ui_.ShowMessage(*c.message);
        if (c.completed) SetAccount(row, *c.completed);
        if (c.advance) Focus({FieldKind::Amount, row});
    }
    void AmountFieldLeft(int row) override {
        // Counted so tests can tell how far the walk over the rows went.
        ++amount_rules;
        // The rule gets all the amounts so it can work out a balancing value for an empty field.
        AmountLeft left = AmountFieldLeftRule(amounts, row, belopp, bekrafta);
        amounts[Row(row)] = left.text;
        if (left.focus_to_post) Focus({FieldKind::PostButton});
    }
    void TextFieldLeft() override { text = UpperCp1252(text); }
    void Focus(EntryField field) override { focus = field; }

    // These mirror the window's settings, and each test may change them before use.
    bool kontonamn = true, markor = true, belopp = false, bekrafta = true;
    std::string text;
    std::array<std::string, kVoucherRows> accounts, amounts;
    std::optional<EntryField> focus;
    int amount_rules = 0;

  private:
    static std::size_t Row(int row) { return static_cast<std::size_t>(row); }
    const AccountTable& accounts_;
    UserInterface& ui_;
};

class QuickPostingTest : public ::testing::Test {
  protected:
    // Saves a ledger with four named accounts and no templates.
    QuickPostingTest() {
        test::RawLedger raw;
        raw.SetAccount(1920, "BANK", 0, 0);
        raw.SetAccount(6900, "\xD6VR KOSTNADER", 0, 0);
        raw.SetAccount(2640, "ING\305ENDE MOMS", 0, 0);
        raw.SetAccount(9100, "EXTRA", 0, 0);
        raw.Save(path);
    }

    // Writes a record straight into the file, bypassing Ledger. The tests seed before they open.
    void Seed(char letter, const std::string& text, const Rows& rows) {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(TemplateOffset(letter)));
        // A nonzero date is stored so recall can show that it is ignored.
        std::string bytes = TemplateBytes(text, rows, 150101);  // a stray date is ignored
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The ledger as the main window holds it: open, with its account names.
    Ledger& Open(FileLayer& layer) {
        // Builds a Ledger straight from the file layer, without OpenLedger, so names and captions
        // are set here by hand.
        ledger = Ledger(path, layer.Open(path, OpenMode::ReadWrite));
        ledger.accounts.at(1920).name = PadField("BANK", 13);
        ledger.accounts.at(6900).name = PadField("\xD6VR KOSTNADER", 13);
        ledger.accounts.at(2640).name = PadField("ING\305ENDE MOMS", 13);
        ledger.accounts.at(9100).name = PadField("EXTRA", 13);
        for (int i = 0; i < kQuickPostingCount; ++i) {
            // Every caption starts as 23 blanks, as if no template had text.
            ledger.quick_posting_names[static_cast<std::size_t>(i)] = std::string(23, ' ');
        }
        return ledger;
    }
    Ledger& Open() { return Open(DiskFiles()); }

    std::string StoredTemplate(char letter) const {
        // Reads one 127-byte record back from disk to compare with TemplateBytes.
        return test::ReadAll(path).substr(TemplateOffset(letter), 127);
    }

    test::TempDir dir;
    std::string path = dir.File("test.bok");
    Ledger ledger;
    test::ScriptedUi ui;
};

TEST_F(QuickPostingTest, RecallFillsTheRowsWalksThemAndPreselectsBokfor) {
    Seed('A', "GUIDE EXEMPEL", {{1920, -125}, {6900, 100}, {2640, 25}});
    Open();
    for (bool kontonamn : {true, false}) {
        FakeForm form(ledger.accounts, ui);
        form.kontonamn = kontonamn;
        ASSERT_TRUE(UseQuickPosting('A', form, ledger, ui, kontonamn));
        EXPECT_EQ(form.text, "GUIDE EXEMPEL");
        std::array<std::string, kVoucherRows> accounts{"1920 BANK", "6900 \xD6VR KOSTNADER",
                                                       "2640 ING\305ENDE MOMS"};
        // With kontonamn off, accounts come back as bare numbers.
        if (!kontonamn) accounts = {"1920", "6900", "2640"};
        EXPECT_EQ(form.accounts, accounts);
        EXPECT_EQ(form.amounts,
                  (std::array<std::string, kVoucherRows>{"125,00-", "100,00+", "25,00+"}));
        EXPECT_EQ(form.focus, (EntryField{FieldKind::PostButton}));
        EXPECT_EQ(QuickPostingCaption('A', form.text), "GUIDE EXEMPEL");
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(QuickPostingTest, RecallStopsTheWalkAtTheFirstFieldThatWantsTyping) {
    // An account without an amount, then rows after the gap that the walk never reaches.
    Seed('C', "hyra", {{1920, -125}, {6900, 0}, {0, 0}, {2640, 0}});
    Open();

    FakeForm plain(ledger.accounts, ui);
    ASSERT_TRUE(UseQuickPosting('C', plain, ledger, ui, true));
    EXPECT_EQ(plain.text, "HYRA");
    EXPECT_EQ(plain.amounts[1], "");
    // The walk stops at the empty amount of row 1 because the rows so far sum to -125.
    EXPECT_EQ(plain.focus, (EntryField{FieldKind::Amount, 1}));  // the sum is -125, not 0
    // Filling covers every row, even though the walk stopped before row 3.
    EXPECT_EQ(plain.accounts[3], "2640 ING\305ENDE MOMS");

    // With Belopp on the empty amount gets the balancing value and the walk
    // goes on to the empty account of row 2; the sum is 0 there.
    FakeForm belopp(ledger.accounts, ui);
    belopp.belopp = true;
    belopp.bekrafta = false;
    ASSERT_TRUE(UseQuickPosting('C', belopp, ledger, ui, true));
    EXPECT_EQ(belopp.amounts[1], "125,00+");
    EXPECT_EQ(belopp.amounts[3], "");  // beyond the walk: not balanced
    EXPECT_EQ(belopp.focus, (EntryField{FieldKind::PostButton}));
    // The amount rule ran for rows 0 and 1 only, and the walk then stopped at row 2.
    EXPECT_EQ(belopp.amount_rules, 2);
}

TEST_F(QuickPostingTest, RecallOfAnEmptyTemplateOrOneWithoutTextSkipsTheWalk) {
    // Three blanks count as no text.
    Seed('B', "   ", {{1920, -125}, {6900, 0}});
    Open();
    FakeForm form(ledger.accounts, ui);
    form.belopp = true;
    ASSERT_TRUE(UseQuickPosting('B', form, ledger, ui, true));
    EXPECT_EQ(form.focus, (EntryField{FieldKind::Text}));
    EXPECT_EQ(form.amount_rules, 0);
    EXPECT_EQ(form.amounts[1], "");  // not balanced: the rows were not walked
    EXPECT_EQ(QuickPostingCaption('B', form.text), "B");

    FakeForm empty(ledger.accounts, ui);
    // J was never seeded, so recalling it leaves the form unfilled.
    ASSERT_TRUE(UseQuickPosting('J', empty, ledger, ui, true));
    EXPECT_FALSE(FormIsFilled(empty));
    EXPECT_EQ(empty.focus, (EntryField{FieldKind::Text}));
}

TEST_F(QuickPostingTest, RecallGivesTheRangeMessagesOfTheAccountField) {
    Seed('D', "X", {{9100, 10}, {9200, -10}});
    Open();
    FakeForm form(ledger.accounts, ui);
    ASSERT_TRUE(UseQuickPosting('D', form, ledger, ui, true));
    EXPECT_EQ(form.accounts[0], "9100 EXTRA");
    // 9200 has no name in the table, so only the number and a blank are shown.
    EXPECT_EQ(form.accounts[1], "9200 ");  // a number and a blank: the account has no name
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0], HighAccountMessage());
    // Both accounts give the same message, one for each row.
    EXPECT_EQ(ui.shown[1], HighAccountMessage());
}

TEST_F(QuickPostingTest, SaveAsksFirstAndNejChangesNothing) {
    Open();
    const std::string before = test::ReadAll(path);
    FakeForm form(ledger.accounts, ui);
    // A single filled row is enough for the routine to ask instead of recall.
    form.accounts[4] = "1920";  // one field is enough to count as filled
    form.amounts[4] = "12.5";
    ui.AnswerNext(Answer::No);
    EXPECT_FALSE(UseQuickPosting('E', form, ledger, ui, true));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0], SaveQuickPostingQuestion());
    // Nej is what Enter answers, so a Ctrl+letter by reflex overwrites nothing.
    EXPECT_EQ(ui.shown[0].buttons, Buttons::YesNoDefaultNo);
    EXPECT_EQ(form.accounts[4], "1920");
    EXPECT_EQ(form.amounts[4], "12.5");
    EXPECT_EQ(test::ReadAll(path), before);
}

TEST_F(QuickPostingTest, SaveStoresTheFieldsAsTheyAreNormalisedWithoutChecks) {
    Open();
    FakeForm form(ledger.accounts, ui);
    form.text = "  hyra och el ";
    form.accounts = {"5010 lokalhyra", "1920", "", "2640", "", "0999"};
    // "0,001" in row 6 rounds to zero, and that row has no account.
    form.amounts = {"5000", "5000-", "", "", "", "12.5", "0,001"};
    ui.AnswerNext(Answer::Yes);
    ASSERT_TRUE(UseQuickPosting('E', form, ledger, ui, true));

    // Unbalanced, an account without an amount and an amount without an
    // account are all stored as they stand.
    EXPECT_EQ(StoredTemplate('E'),
              TemplateBytes("HYRA OCH EL",
                            {{5010, 5000}, {1920, -5000}, {0, 0}, {2640, 0}, {0, 0}, {999, 12.5}}));
    EXPECT_EQ(form.text, "HYRA OCH EL");
    EXPECT_EQ(form.accounts[1], "1920 BANK");  // completed by the change rule
    EXPECT_EQ(form.amounts[0], "5000,00+");
    EXPECT_EQ(form.amounts[6], "");  // rounds to 0,00
    EXPECT_EQ(ledger.quick_posting_names[4], PadField("HYRA OCH EL", 23));
    EXPECT_EQ(QuickPostingCaption('E', form.text), "HYRA OCH EL");
    // 0999 is stored as 999 after the change rule shows its range message.
    EXPECT_EQ(ui.shown.back(), LowAccountMessage());  // 0999 is checked, not refused

    // The stored template comes back as it was saved.
    FakeForm recalled(ledger.accounts, ui);
    ASSERT_TRUE(UseQuickPosting('E', recalled, ledger, ui, true));
    EXPECT_EQ(recalled.amounts[1], "5000,00-");
    // 5010 has no name in the account table, so recall shows only the number and a blank.
    EXPECT_EQ(recalled.accounts[0], "5010 ");
}

TEST_F(QuickPostingTest, FailedReadOrWriteIsToldAndKeepsTheCaption) {
    Seed('F', "GAMMAL", {{1920, 1}});
    test::FaultyFileLayer layer;
    Open(layer);
    ledger.quick_posting_names[5] = PadField("GAMMAL", 23);
    const std::string before = test::ReadAll(path);

    for (bool fail_sync : {false, true}) {
        // writes + 1 makes the next write fail. In the second pass no write fails, but the sync
        // does.
        layer.fail_write_number = fail_sync ? 0 : layer.writes + 1;
        layer.fail_sync = fail_sync;
        FakeForm form(ledger.accounts, ui);
        form.text = "NY";
        ui.shown.clear();
        ui.AnswerNext(Answer::Yes);  // store the filled fields as template F
        EXPECT_FALSE(UseQuickPosting('F', form, ledger, ui, true));
        ASSERT_EQ(ui.shown.size(), 2u);
        EXPECT_EQ(ui.shown[1], QuickPostingWriteFailed());
        EXPECT_EQ(ledger.quick_posting_names[5], PadField("GAMMAL", 23));
        // Both after a write failure and after a sync failure, the old template F is put back on
        // disk.
        EXPECT_EQ(test::ReadAll(path), before) << fail_sync;  // the old template put back
    }

    // After closing, reading the template fails, and the form must stay empty.
    ledger.Close();
    FakeForm form(ledger.accounts, ui);
    ui.shown.clear();
    EXPECT_FALSE(UseQuickPosting('F', form, ledger, ui, true));
    EXPECT_EQ(ui.shown, std::vector<MessageBox>{QuickPostingReadFailed()});
    EXPECT_FALSE(FormIsFilled(form));
}

TEST(BuildQuickPosting, ReadsEachFieldAsTheTemplateStoresIt) {
    VoucherInput fields;
    fields.text = std::string(30, 'X');
    // These rows cover a name after the number, leading blanks, a short number, letters, a point
    // decimal and a minus sign.
    fields.accounts = {"1920 BANK", "  6900 x", "19", "abcd", "12.6", "-999"};
    fields.amounts = {"125,00-", "125,00- ", " 1,5", "12,3,4", "", "  "};
    QuickPosting q = BuildQuickPosting(fields);
    EXPECT_EQ(q.date, 0);
    EXPECT_EQ(q.text, std::string(23, 'X'));
    // "abcd" reads as 0, "12.6" rounds to 13, and both 19 and -999 are kept although they are out
    // of range.
    EXPECT_EQ(q.account, (std::array<std::int16_t, kVoucherRows>{1920, 6900, 19, 0, 13, -999}));
    // Trimmed first, so a trailing blank does not hide the credit sign.
    EXPECT_EQ(q.amount, (std::array<double, kVoucherRows>{-125, -125, 1.5, 12.3, 0, 0}));
}

TEST(RecalledAccountText, NamesOnlyAccountsInRangeWithKontonamnOn) {
    AccountTable accounts;
    accounts.at(1920).name = PadField("BANK", 13);
    EXPECT_EQ(RecalledAccountText(1920, accounts, true), "1920 BANK");
    EXPECT_EQ(RecalledAccountText(1920, accounts, false), "1920");
    // 1930 is in range but has no name, so a blank follows the number.
    EXPECT_EQ(RecalledAccountText(1930, accounts, true), "1930 ");
    // 500 and 0 are outside the account range, so only the number is given.
    EXPECT_EQ(RecalledAccountText(500, accounts, true), "500");
    EXPECT_EQ(RecalledAccountText(0, accounts, true), "0");
}

}  // namespace
}  // namespace mivra
