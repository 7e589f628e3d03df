/*
 * Tests closing a year's result. The result is read off accounts 3000 and up, an equity account is
 * proposed, and PostYearResult books vouchers that move the result onto the chosen equity account.
 * The fixture writes a raw ledger file once. Each test opens it through OpenLedger and posts, and
 * several reopen the file to check what was saved, releasing the first ledger's lock before the
 * second opening. Further cases cover the proposal per company form, splitting results over the
 * row limit, refusals that must leave the file byte for byte unchanged, and the question asked
 * before booking again.
 */
#include "entry/year_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ledger/create_ledger.h"
#include "ledger/import_ledger.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// Adds the balances of accounts first through last, both included; the tests pass 3000..9999 to
// check that the income side nets to zero once the result is posted.
double SumOf(const AccountTable& accounts, int first, int last) {
    double sum = 0;
    for (int n = first; n <= last; ++n) sum += accounts.at(n).balance;
    return sum;
}

class YearResultTest : public ::testing::Test {
  protected:
    // The year 150101-151231 ends with a result of -19 500,10, a profit: 3000 holds -50 000,10,
    // 4000 holds 30 000 and 9100 holds 500. The balances passed to SetAccount leave these vouchers
    // out, and opening the file recomputes them.
    YearResultTest() {
        raw.SetProperties("GR\xD6NSAKSBODEN", 150101, 151231);
        raw.SetAccount(1920, "BANK", 10000, 10000);
        raw.SetAccount(2010, "EGET KAPITAL", -10000, -10000);
        raw.SetAccount(2099, "\xC5RETS RESULT", 0, 0);
        raw.SetAccount(2440, "LEV.SKULDER", 0, 0);
        raw.SetAccount(3000, "INT\xC4KTER", 0, 0);
        raw.SetAccount(4000, "INK\xD6P", 0, 0);
        raw.SetAccount(9100, "SPECIAL", 0, 0);
        raw.AddVoucher({150301, "F\xD6RS\xC4LJNING", {{1920, 50000.10}, {3000, -50000.10}}, {}});
        raw.AddVoucher({150401, "INK\xD6P", {{4000, 30000}, {2440, -30000}}, {}});
        // Above the income statement's last group, yet part of what is not carried over.
        raw.AddVoucher({150501, "SPECIAL", {{9100, 500}, {1920, -500}}, {}});
        // Three vouchers are saved, so the next voucher number is 4, which the posting and refusal
        // tests rely on.
        path = dir.File("2015.bok");
        raw.Save(path);
    }
    // Checks with EXPECT rather than ASSERT because a fatal gtest assertion cannot be used in a
    // function that returns a value.
    Ledger Open() {
        auto opened = OpenLedger(DiskFiles(), path);
        EXPECT_TRUE(opened.ok());
        return std::move(opened->ledger);
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
};

TEST_F(YearResultTest, TheResultGoesToEquitySoNextYearOpensBalanced) {
    Ledger ledger = Open();
    // A negative result is a profit: the credit on 3000 outweighs the debits on 4000 and 9100.
    EXPECT_NEAR(YearResult(ledger.accounts), -19500.10, 1e-6);
    // With both 2010 and 2099 named in the chart, 2099 is proposed.
    EXPECT_EQ(ProposedEquityAccount(ledger.accounts), 2099);
    EXPECT_FALSE(YearResultBooked(ledger.accounts));

    // The date is given as text in the year's six-digit form and must lie inside 150101-151231.
    auto posted = PostYearResult(ledger, 2099, "151231");
    ASSERT_TRUE(posted) << posted.failure().message.text;
    ASSERT_EQ(posted->size(), 1u);
    // Voucher 4 follows the fixture's three. Its first row is on 8999 and its second on the chosen
    // equity account.
    EXPECT_EQ(posted->front().voucher_no, 4);
    EXPECT_EQ(posted->front().record.date, 151231);
    EXPECT_EQ(posted->front().record.text, PadField("\xC5RETS RESULTAT", kVoucherTextWidth));
    EXPECT_EQ(posted->front().record.account[0], 8999);
    EXPECT_EQ(posted->front().record.account[1], 2099);
    // The profit is shown as a positive amount with a decimal comma.
    EXPECT_EQ(YearResultPostedText(*posted, 2099),
              "Årets resultat (vinst 19500,10) har bokförts mot konto 2099 som verifikation 4.");

    // What the file now holds, as the next opening sees it (the first lets go of its lock).
    ledger.set_lock(nullptr);
    Ledger reopened = Open();
    // 8999 is not in the fixture's chart, so posting creates it under this name.
    EXPECT_EQ(reopened.accounts.at(8999).name, PadField("\xC5RETS RESULT.", kAccountNameWidth));
    EXPECT_NEAR(SumOf(reopened.accounts, 3000, 9999), 0, 1e-6);
    // The equity account takes the whole result, which leaves 3000..9999 at zero.
    EXPECT_NEAR(reopened.accounts.at(2099).balance, -19500.10, 1e-6);
    EXPECT_TRUE(YearResultBooked(reopened.accounts));
    EXPECT_FALSE(CarryOverWarning(reopened.accounts));
    // Booked once, there is nothing left to book.
    auto again = YearResultVouchers(reopened.accounts, 2099, "151231");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.failure().message.text, kNothingToBookText);

    // Next year's ledger takes over exactly the closing balances, and they sum to zero.
    test::ScriptedUi ui;
    const std::string next_path = dir.File("2016.bok");
    // A new ledger for 2016 is created in the same temp folder, with the creation date 2016-01-05.
    CreateContext ctx{DiskFiles(), ui, dir.File("program"), dir.File("dok"), {2016, 1, 5}};
    ASSERT_TRUE(CreateLedger(ctx, next_path));
    auto next = OpenLedger(DiskFiles(), next_path);
    ASSERT_TRUE(next);
    // ImportAccounts takes its values from the reopened 2015 ledger, not from the raw fixture.
    ASSERT_TRUE(ImportAccounts(next->ledger, reopened));
    double opening_sum = 0;
    // Only accounts below 3000 carry over. Worked: 1920 ends at 10 000 + 50 000,10 - 500 = 59
    // 500,10, which balances 2010 at -10 000, 2440 at -30 000 and 2099 at -19 500,10, so the
    // openings sum to zero.
    for (int n = kFirstAccount; n < 3000; ++n) {
        EXPECT_EQ(next->ledger.accounts.at(n).opening_balance, reopened.accounts.at(n).balance)
            << n;
        opening_sum += next->ledger.accounts.at(n).opening_balance;
    }
    EXPECT_NEAR(opening_sum, 0, 1e-6);
}

TEST_F(YearResultTest, ALossIsPostedTheOtherWayAndAMissingEquityAccountIsCreated) {
    // An empty name leaves an account out of use, so neither equity account is in use and the
    // proposal falls back to 2010.
    raw.SetAccount(2099, "", 0, 0);
    raw.SetAccount(2010, "", 0, 0);
    // A further 60 000 of purchases turns the profit into a loss: -19 500,10 + 60 000 = 40 499,90.
    // It is also the fourth voucher, so the posting becomes voucher 5.
    raw.AddVoucher({150601, "F\xD6RLUST", {{4000, 60000}, {1920, -60000}}, {}});
    raw.Save(path);
    Ledger ledger = Open();
    ASSERT_EQ(ProposedEquityAccount(ledger.accounts), 2010);
    auto posted = PostYearResult(ledger, 2010, "151231");
    ASSERT_TRUE(posted) << posted.failure().message.text;
    // A loss is debited to the equity account, so the second row holds the positive amount.
    EXPECT_NEAR(posted->front().record.amount[1], 40499.90, 1e-6);
    // The missing equity account is created under its standard name.
    EXPECT_EQ(ledger.accounts.at(2010).name, PadField("EGET KAPITAL", kAccountNameWidth));
    EXPECT_EQ(YearResultPostedText(*posted, 2010),
              "Årets resultat (förlust 40499,90) har bokförts mot konto 2010 som verifikation 5.");
}

TEST(YearResultProposal, TheCompanyFormDecidesElseTheChartInUse) {
    // A known company form alone picks the account: 2099, 2069 or 2010, whatever the chart holds.
    // With CompanyForm::Unknown these cases let the chart decide: 2099 when it or 2081 is in use,
    // else 2019 when in use, else 2069 when 2067 is, else 2010, which also covers an empty chart.
    struct Case {
        CompanyForm form;
        std::vector<int> in_use;
        int proposed;
    } cases[] = {
        // A new aktiebolag whose chart holds only a sole trader's account.
        {CompanyForm::Aktiebolag, {2010}, 2099},
        {CompanyForm::Forening, {2010, 2099}, 2069},
        {CompanyForm::EnskildFirma, {2081, 2099}, 2010},
        {CompanyForm::Unknown, {2010, 2019, 2099}, 2099},
        {CompanyForm::Unknown, {2010, 2019}, 2019},
        {CompanyForm::Unknown, {2010, 2081}, 2099},
        {CompanyForm::Unknown, {2067}, 2069},
        {CompanyForm::Unknown, {2010}, 2010},
        {CompanyForm::Unknown, {}, 2010},
    };
    for (const auto& c : cases) {
        AccountTable accounts;
        // An account counts as in use here simply by having a name.
        for (int n : c.in_use) accounts.at(n).name = PadField("EGET", kAccountNameWidth);
        EXPECT_EQ(ProposedEquityAccount(accounts, c.form), c.proposed)
            << CompanyFormCode(c.form) << " " << c.in_use.size();
        // EquityAccounts returns the named equity accounts in ascending order, which matches each
        // case's list.
        EXPECT_EQ(EquityAccounts(accounts), c.in_use);
    }
    // Any account 2000-2099 can be chosen, the missing ones under their BAS names.
    AccountTable accounts;
    accounts.at(2000).name = PadField("EK", kAccountNameWidth);
    std::vector<int> choices = EquityChoices(accounts);
    // The choices cover the whole range 2000-2099, starting at 2000.
    EXPECT_EQ(choices.front(), 2000);
    for (int n : {2010, 2019, 2069, 2081, 2091, 2098, 2099})
        EXPECT_NE(std::find(choices.begin(), choices.end(), n), choices.end()) << n;
    EXPECT_EQ(EquityAccountName(accounts, 2000), PadField("EK", kAccountNameWidth));
    EXPECT_EQ(EquityAccountName(accounts, 2099), PadField("\xC5RETS RESULT.", kAccountNameWidth));
    EXPECT_EQ(EquityAccountName(accounts, 2069), PadField("\xC5RETS RESULT.", kAccountNameWidth));
    EXPECT_EQ(EquityAccountName(accounts, 2081), PadField("AKTIEKAPITAL", kAccountNameWidth));
    // Every name, kept or standard, is padded to kAccountNameWidth across the whole equity range.
    for (int n = kFirstEquityAccount; n <= kLastEquityAccount; ++n)
        EXPECT_EQ(EquityAccountName(accounts, n).size(), kAccountNameWidth) << n;
}

TEST_F(YearResultTest, AnyEquityAccountIsCreatedWithItsBasName) {
    // Taking 2099 out of use means every account chosen below has to be created by the posting.
    raw.SetAccount(2099, "", 0, 0);
    raw.Save(path);
    // Each pass opens the unposted file afresh, so each account receives the full result.
    for (int account : {2099, 2069, 2081}) {
        Ledger ledger = Open();
        auto posted = PostYearResult(ledger, account, "151231");
        ASSERT_TRUE(posted) << posted.failure().message.text;
        EXPECT_EQ(ledger.accounts.at(account).name, EquityAccountName(AccountTable{}, account));
        // Each equity account receives the whole -19 500,10.
        EXPECT_NEAR(ledger.accounts.at(account).balance, -19500.10, 1e-6);
        // The lock is released and the ledger closed before raw is saved again, so the next pass
        // starts from the unposted file.
        ledger.set_lock(nullptr);
        ledger.Close();
        raw.Save(path);
    }
}

TEST_F(YearResultTest, AResultOver100MillionIsSpreadOverRowsUnderTheLimit) {
    struct Case {
        const char* what;
        std::vector<double> sales;  // each a voucher under the row limit
        std::size_t vouchers;
        std::size_t rows;  // in all
    } cases[] = {
        {"179 998 765,44 in one voucher of four rows", {90000000, 89998765.44}, 1, 4},
        {"699 999 999,93 needs two vouchers",
         {99999999.99, 99999999.99, 99999999.99, 99999999.99, 99999999.99, 99999999.99,
          99999999.99},
         2,
         14},
    };
    for (const auto& c : cases) {
        // Each case works on a copy of the raw ledger, so it starts from the fixture alone.
        test::RawLedger big = raw;
        // The fixture's own result (a profit of 19 500,10) is taken back
        // through 3000 so the sales give the whole result.
        big.AddVoucher({150601, "TILLBAKA", {{3000, 19500.10}, {1920, -19500.10}}, {}});
        // Case one: 90 000 000 + 89 998 765,44 = 179 998 765,44, posted as one voucher of four
        // rows. Case two: seven sales of 99 999 999,99 = 699 999 999,93, which needs two vouchers
        // with 14 rows between them.
        double total = 0;
        for (double s : c.sales) {
            big.AddVoucher({150701, "F\xD6RS\xC4LJNING", {{1930, s}, {3000, -s}}, {}});
            total += s;
        }
        // The sales' debit side, 1930, is added to the chart before saving.
        big.SetAccount(1930, "BANK 2", 0, 0);
        big.Save(path);
        Ledger ledger = Open();
        // The looser 1e-4 tolerance allows for double rounding in sums of this size.
        ASSERT_NEAR(YearResult(ledger.accounts), -total, 1e-4) << c.what;
        auto posted = PostYearResult(ledger, 2099, "151231");
        ASSERT_TRUE(posted) << c.what << ": " << posted.failure().message.text;
        EXPECT_EQ(posted->size(), c.vouchers) << c.what;
        std::size_t rows = 0;
        for (const PostedVoucher& p : *posted) {
            for (std::size_t i = 0; i < kVoucherRows; ++i) {
                // Unused row slots carry account 0 and are not counted.
                if (p.record.account[i] == 0) continue;
                ++rows;
                // No row may exceed kMaxRowAmount, whatever the total.
                EXPECT_LE(std::fabs(p.record.amount[i]), kMaxRowAmount) << c.what;
            }
        }
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_NEAR(ledger.accounts.at(2099).balance, -total, 1e-4) << c.what;
        // Even when the result is split, the income side still nets to zero.
        EXPECT_NEAR(SumOf(ledger.accounts, 3000, 9999), 0, 1e-4) << c.what;
        ledger.set_lock(nullptr);
    }
}

TEST_F(YearResultTest, RefusalsLeaveTheLedgerAsItWas) {
    (void)Open();  // the fixture's stale balances repaired once, as any opening does
    // The snapshot is taken after that first opening has rewritten the balances, so later openings
    // leave these bytes as they are.
    const std::string before = test::ReadAll(path);
    // 1920 and 2100 lie outside the equity range 2000-2099. 161231 is outside the year
    // 150101-151231, and 151232 has day 32.
    struct Case {
        int account;
        const char* date;
        std::string message;
    } cases[] = {
        {1920, "151231", "Konto 1920 kan inte ta emot årets resultat."},
        {2100, "151231", "Konto 2100 kan inte ta emot årets resultat."},
        {2010, "161231", kOutsideYearText},
        {2010, "151232", kBadDateText},
    };
    for (const auto& c : cases) {
        Ledger ledger = Open();
        auto posted = PostYearResult(ledger, c.account, c.date);
        ASSERT_FALSE(posted) << c.account;
        // Only the start of the message is compared, because the text may go on.
        EXPECT_TRUE(posted.failure().message.text.starts_with(c.message))
            << posted.failure().message.text;
        // A refusal must not advance the voucher number past the fixture's 4.
        EXPECT_EQ(ledger.next_voucher_no, 4);
    }
    // After every refusal the file is still the same bytes as the snapshot.
    EXPECT_TRUE(test::ReadAll(path) == before);
}

TEST(YearResultBooking, TheQuestionBeforeASecondBookingNamesWhatIsThere) {
    // Any nonzero balance on 8999 counts as booked. The question quotes that balance with two
    // decimals and a decimal comma, so 1500 appears as 1500,00.
    AccountTable accounts;
    accounts.at(8999).balance = 1500;
    ASSERT_TRUE(YearResultBooked(accounts));
    MessageBox q = BookAgainQuestion(accounts);
    EXPECT_EQ(q.buttons, Buttons::YesNo);
    EXPECT_NE(q.text.find("saldot 1500,00"), std::string::npos) << q.text;
}

}  // namespace
}  // namespace mivra
