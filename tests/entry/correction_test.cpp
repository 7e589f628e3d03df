/*
 * Tests voucher corrections. CorrectionText builds a reversal's text, CorrectedVoucherNo reads the
 * corrected number back out, and DefaultCorrectionDate chooses a date. PrepareCorrection turns a
 * posted voucher into a VoucherInput with every amount's sign flipped, and PostVoucher posts it
 * like any other voucher. FindCorrection reports the latest voucher correcting a given number. The
 * fixture saves a three-account ledger to a temporary file. The tests post through the same entry
 * path the window uses and reopen the file to check balances on disk.
 */
#include "entry/correction.h"

#include <gtest/gtest.h>

#include <map>

#include "ledger/open_ledger.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The text is KORR VER, the number, a blank, then the original without trailing blanks, cut to
// kVoucherTextWidth. Here that is 23 characters, so with number 12 eleven characters of the
// original fit. An all-blank original leaves the prefix alone.
TEST(CorrectionText, PrefixThenAsMuchOfTheOriginalAsFits) {
    const struct {
        int number;
        std::string original;
        std::string text;
    } cases[] = {
        {12, "HYRA MARS              ", "KORR VER 12 HYRA MARS"},
        // Exactly 23 characters, the original cut.
        {12, "ABCDEFGHIJKLMNOPQRSTUVW", "KORR VER 12 ABCDEFGHIJK"},
        {32766, "HYRA MARS", "KORR VER 32766 HYRA MAR"},
        // A correction of a correction.
        {9, "KORR VER 5 HYRA MARS", "KORR VER 9 KORR VER 5 H"},
        {7, "                       ", "KORR VER 7"},
        // A prefix that leaves no room for a blank and a character.
        {1234567890, "HYRA", "KORR VER 1234567890 HYR"},
    };
    for (const auto& c : cases) {
        std::string text = CorrectionText(c.number, c.original);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), kVoucherTextWidth);
    }
}

// Case is ignored and text after a blank is allowed, but the number must end at a blank or at the
// end of the string. So 12X is refused, and so is a prefix that does not start the text.
TEST(CorrectionText, ReadBackOnlyFromAWholeNumberAfterThePrefix) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"KORR VER 12 HYRA MARS  ", 12},   {"KORR VER 12", 12},
        {"korr ver 3 kaffe", 3},           {"KORR VER 12X", std::nullopt},
        {"KORR VER ", std::nullopt},       {"KORR VERK 1", std::nullopt},
        {"HYRA KORR VER 1", std::nullopt},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(CorrectedVoucherNo(text), number) << text;
}

// Today is used only when it lies inside the fiscal year, giving 150315. Any day before or after
// the year falls back to its last day, 151231.
TEST(CorrectionDate, TodayInsideTheFiscalYearElseItsLastDay) {
    LedgerProperties year{"", 150101, 151231};
    EXPECT_EQ(DefaultCorrectionDate(year, {2015, 3, 15}), 150315);
    EXPECT_EQ(DefaultCorrectionDate(year, {2015, 12, 31}), 151231);
    EXPECT_EQ(DefaultCorrectionDate(year, {2016, 2, 1}), 151231);
    EXPECT_EQ(DefaultCorrectionDate(year, {2014, 12, 31}), 151231);
}

class Correction : public ::testing::Test {
  protected:
    Correction() {
        // BANK starts at 5000 and the other two accounts at zero, so balance maps are easy to
        // read.
        raw.SetAccount(1930, "BANK", 5000, 5000);
        raw.SetAccount(2640,
                       "ING\xC5"
                       "ENDE MOMS",
                       0, 0);
        raw.SetAccount(5010, "LOKALHYRA", 0, 0);
        path = dir.File("bok.bok");
        raw.Save(path);
    }
    Ledger Open() {
        auto opened = OpenLedger(DiskFiles(), path);
        EXPECT_TRUE(opened.ok());
        return std::move(opened->ledger);
    }
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed post is reported but
    // the test goes on.
    static void Post(Ledger& ledger, const std::string& text,
                     std::array<std::string, kVoucherRows> accounts,
                     std::array<std::string, kVoucherRows> amounts) {
        VoucherInput in{"150310", text, std::move(accounts), std::move(amounts)};
        auto posted = PostVoucher(ledger, in, PostedBy::Window);
        ASSERT_TRUE(posted.ok()) << posted.failure().message.text;
    }
    // Balances are compared as formatted decimals, so sums that are inexact in binary compare
    // equal when they show the same cents.
    std::map<int, std::string> Balances(const Ledger& ledger) {
        std::map<int, std::string> b;
        for (int n : {1930, 2640, 5010}) b[n] = FormatDecimal(ledger.accounts.at(n).balance);
        return b;
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
};

TEST_F(Correction, PostedCorrectionPutsEveryBalanceBack) {
    Ledger ledger = Open();
    Post(ledger, "KAFFE", {"5010 LOKALHYRA", "1930 BANK"}, {"0,10+", "0,10-"});
    // These are the balances after the first voucher; the correction of the second must bring them
    // back here.
    auto before = Balances(ledger);
    // Rows with a gap, amounts whose sums are not exact in binary.
    Post(ledger, "HYRA MARS MED MOMS",
         {"5010 LOKALHYRA", "",
          "2640 ING\xC5"
          "ENDE MOMS",
          "1930 BANK"},
         {"1000,20+", "", "250,10+", "1250,30-"});

    // The correction keeps the row order and the gap, flips every sign, and cuts the text to 23
    // characters.
    auto prepared = PrepareCorrection(ledger, 2, "150320");
    ASSERT_TRUE(prepared.ok());
    // False because voucher 2 has no correction yet.
    EXPECT_FALSE(prepared->earlier);
    // The user sees what will be posted before it is, and Enter keeps it unposted.
    EXPECT_EQ(CorrectionQuestion(*prepared),
              (MessageBox{"Korrigera",
                          "Verifikation 2 korrigeras med denna verifikation:\n\n"
                          "Datum: 150320\nText: KORR VER 2 HYRA MARS ME\n\n"
                          "5010 LOKALHYRA   1000,20-\n2640 INGÅENDE MOMS   250,10-\n"
                          "1930 BANK   1250,30+\n\nSka korrigeringen bokföras?",
                          Icon::Question, Buttons::YesNoDefaultNo}));
    auto posted = PostVoucher(ledger, prepared->input, PostedBy::Correction);
    ASSERT_TRUE(posted.ok()) << posted.failure().message.text;
    // The correction takes the next voucher number, 3.
    EXPECT_EQ(posted->voucher_no, 3);
    ledger.Close();

    // Reopening read-only checks what reached the disk; an empty repair list means the file needed
    // no repair.
    auto reread = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(reread.ok());
    EXPECT_TRUE(reread->repairs.empty());
    EXPECT_EQ(Balances(reread->ledger), before);
    VoucherRecord correction;
    ASSERT_TRUE(reread->ledger.ReadVoucher(3, correction));
    EXPECT_EQ(correction.date, 150320);
    EXPECT_EQ(correction.text, "KORR VER 2 HYRA MARS ME");
    // The gap row stays at account 0 with amount 0.
    EXPECT_EQ(correction.account, (std::array<std::int16_t, kVoucherRows>{5010, 0, 2640, 1930}));
    EXPECT_EQ(correction.amount, (std::array<double, kVoucherRows>{-1000.20, 0, -250.10, 1250.30}));
}

TEST_F(Correction, EarlierCorrectionIsTheLastOneFound) {
    Ledger ledger = Open();
    Post(ledger, "HYRA", {"5010 LOKALHYRA", "1930 BANK"}, {"100+", "100-"});
    Post(ledger, "HYRA 2", {"5010 LOKALHYRA", "1930 BANK"}, {"200+", "200-"});
    // A voucher with no correction gives nullopt inside the result.
    EXPECT_EQ(*FindCorrection(ledger, 1), std::nullopt);
    // Each new correction of voucher 1 becomes the one found: first 3, then 4.
    for (int expected : {3, 4}) {
        auto prepared = PrepareCorrection(ledger, 1, "150311");
        ASSERT_TRUE(prepared.ok());
        ASSERT_TRUE(PostVoucher(ledger, prepared->input, PostedBy::Correction).ok());
        EXPECT_EQ(*FindCorrection(ledger, 1), expected);
    }
    EXPECT_EQ(*FindCorrection(ledger, 2), std::nullopt);
    // A correction of a correction is one of its own.
    auto again = PrepareCorrection(ledger, 3, "150311");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->input.text, "KORR VER 3 KORR VER 1 H");
    // Voucher 3 has not been corrected, so earlier is false even though it is itself a correction.
    EXPECT_FALSE(again->earlier);

    // No is the default button, so pressing Enter does not post a second correction.
    EXPECT_EQ(AlreadyCorrectedQuestion(1, 4),
              (MessageBox{"Korrigera",
                          "Verifikation 1 är redan korrigerad med verifikation 4. Korrigera igen?",
                          Icon::Question, Buttons::YesNoDefaultNo}));
}

// A voucher whose row holds 100 million or more (written by another program)
// is cancelled in rows under the limit.
TEST_F(Correction, ARowOver100MillionIsCancelledInRowsUnderTheLimit) {
    raw.AddVoucher({150301, "AKTIER", {{1930, 150000000}, {5010, -150000000}}, {}});
    raw.Save(path);
    Ledger ledger = Open();
    auto prepared = PrepareCorrection(ledger, 1, "150320");
    ASSERT_TRUE(prepared.ok());
    // Each 150000000 row is split into 99999999,99 and 50000000,01, which sum back to 150000000.
    // Each part has its sign reversed, and the split fills all four rows.
    const std::array<std::string, kVoucherRows> accounts{"1930 BANK", "1930 BANK", "5010 LOKALHYRA",
                                                         "5010 LOKALHYRA"};
    const std::array<std::string, kVoucherRows> amounts{"99999999,99-", "50000000,01-",
                                                        "99999999,99+", "50000000,01+"};
    EXPECT_EQ(prepared->input.accounts, accounts);
    EXPECT_EQ(prepared->input.amounts, amounts);
    ASSERT_TRUE(PostVoucher(ledger, prepared->input, PostedBy::Correction).ok());
    // The balances return to the fixture's starting values.
    EXPECT_EQ(Balances(ledger),
              (std::map<int, std::string>{{1930, "5000,00"}, {2640, "0,00"}, {5010, "0,00"}}));
}

TEST_F(Correction, RefusedCorrectionLeavesTheFileAlone) {
    Ledger ledger = Open();
    Post(ledger, "HYRA", {"5010 LOKALHYRA", "1930 BANK"}, {"100+", "100-"});
    std::string bytes = test::ReadAll(path);
    // 160105 lies after the fiscal year. Preparing the correction accepts it; only posting refuses
    // it.
    auto prepared = PrepareCorrection(ledger, 1, "160105");
    ASSERT_TRUE(prepared.ok());
    auto posted = PostVoucher(ledger, prepared->input, PostedBy::Correction);
    ASSERT_FALSE(posted.ok());
    EXPECT_EQ(posted.failure().message.text, kOutsideYearText);
    // Byte-for-byte equality shows the refused post wrote nothing.
    EXPECT_EQ(test::ReadAll(path), bytes);
    // There is no voucher 2, so preparation fails.
    EXPECT_FALSE(PrepareCorrection(ledger, 2, "150311").ok());
}

}  // namespace
}  // namespace mivra
