/*
 * Checks the carrying of last year's ledger into a newly created one. It covers which balances
 * carry over and how, which fiscal year the new ledger gets, the warning when the carried balances
 * do not sum to zero, and the refusal of sources that cannot be used. The value-level helpers are
 * called directly on records and properties. The fixture saves a raw source ledger whose stored
 * balances are stale, then creates and opens an empty new ledger. The import calls write into that
 * new ledger, and the results are checked by opening it again from disk.
 */
#include "ledger/import_ledger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "ledger/create_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

// Pads the name to the stored account-name width, the form the ledger keeps and ImportedAccount
// returns.
AccountRecord Account(const std::string& name, double opening, double balance) {
    return {PadField(name, kAccountNameWidth), opening, balance};
}

TEST(ImportedAccountTest, ClosingBalancesOfBalanceSheetAccountsBecomeOpeningBalances) {
    // Accounts below 3000 carry their closing balance into both opening and balance; 3000 and
    // above start at zero. A balance of size 0.0005 or less counts as zero, while 0.001 is carried
    // as it is. The name is kept in every case, including an empty one.
    struct Case {
        int number;
        AccountRecord source;
        AccountRecord expected;
    } cases[] = {
        {1920, Account("BANK", 10000, 12500), Account("BANK", 12500, 12500)},
        {2999, Account("SISTA", 0, -300), Account("SISTA", -300, -300)},
        {3000, Account("INT\xC4KTER", 0, -50000), Account("INT\xC4KTER", 0, 0)},
        {4000, Account("INK\xD6P", 7, 20), Account("INK\xD6P", 0, 0)},
        // Settled VAT accounts closing at zero open at zero next year.
        {2640,
         Account("ING\xC5"
                 "ENDE MOMS",
                 500, 0),
         Account("ING\xC5"
                 "ENDE MOMS",
                 0, 0)},
        {2611, Account("UTG MOMS 25", 0, -0.0004), Account("UTG MOMS 25", 0, 0)},
        {1910, Account("KASSA", 5, 0.0005), Account("KASSA", 0, 0)},
        {1500, Account("KUNDFORDR", 0, 0.001), Account("KUNDFORDR", 0.001, 0.001)},
        {1000, Account("", 0, 0), Account("", 0, 0)},
    };
    for (const auto& c : cases) {
        // The account number decides the rule, so the same record is treated differently at 2999
        // and at 3000.
        AccountRecord got = ImportedAccount(c.number, c.source);
        EXPECT_EQ(got.name, c.expected.name) << c.number;
        EXPECT_EQ(got.opening_balance, c.expected.opening_balance) << c.number;
        // Exact equality holds because the carried value is the source balance itself or zero,
        // with no arithmetic on it.
        EXPECT_EQ(got.balance, c.expected.balance) << c.number;
    }
}

TEST(ImportedAccountTest, WithoutAYearToFollowTheFiscalYearIsTheCurrentOne) {
    LedgerProperties p{PadField("F\xD6RENINGEN", 40), 140701, 150630};
    // Only the date's year matters: 2016 gives 160101 to 161231 and keeps the name.
    LedgerProperties got = WithCurrentFiscalYear(p, {2016, 2, 1});
    EXPECT_EQ(got.business_name, p.business_name);
    EXPECT_EQ(got.fiscal_start, 160101);
    EXPECT_EQ(got.fiscal_end, 161231);
    // Two-digit years are held as integers without leading zeros, so the year 2005 starts at
    // 50101.
    EXPECT_EQ(WithCurrentFiscalYear(p, {2005, 1, 1}).fiscal_start, 50101);
}

TEST(ImportedAccountTest, TheNewFiscalYearStartsTheDayAfterTheCurrentOneEnds) {
    struct Case {
        // Each new year begins the day after the current end and runs one year less a day. A leap
        // day is kept as a start, and it also becomes the end when the year begins the next day.
        // The year 99 is followed by 00 (101 to 1231). A missing or impossible date (month 13)
        // falls back to the calendar year of the given date.
        std::int32_t start, end;  // the current year
        std::int32_t want_start, want_end;
    } cases[] = {
        {150101, 151231, 160101, 161231},
        {140701, 150630, 150701, 160630},  // a broken year stays broken
        {150501, 161231, 170101, 171231},  // a long first year, then a whole one
        {990101, 991231, 101, 1231},       // 1999 is followed by 2000
        {150301, 160228, 160229, 170228},  // starts on a leap day
        {150101, 150228, 150301, 160229},  // ends on the day before the anniversary
        {0, 0, 160101, 161231},            // no date: the calendar year
        {151301, 151340, 160101, 161231},
        {980101, 981231, 160101, 161231},  // 2099 has no two-digit year left
    };
    // p supplies only the name; the fiscal dates come from current.
    LedgerProperties p{PadField("F\xD6RENINGEN", 40), 0, 0};
    for (const auto& c : cases) {
        LedgerProperties current{p.business_name, c.start, c.end};
        LedgerProperties got = WithFollowingFiscalYear(p, current, {2016, 2, 1});
        EXPECT_EQ(got.fiscal_start, c.want_start) << c.end;
        EXPECT_EQ(got.fiscal_end, c.want_end) << c.end;
        EXPECT_EQ(got.business_name, p.business_name);
    }
    // With no current year at all, the same calendar-year fallback applies.
    EXPECT_EQ(WithFollowingFiscalYear(p, std::nullopt, {2016, 2, 1}).fiscal_start, 160101);
}

TEST(ImportedAccountTest, CarriedOverBalancesThatDoNotSumToZeroAreWarnedAbout) {
    AccountTable accounts;
    accounts.at(1920) = Account("BANK", 10000, 12500);
    accounts.at(2440) = Account("LEV.SKULDER", 0, -1000);
    accounts.at(3000) = Account("INT\xC4KTER", 0, -50000);
    accounts.at(4000) = Account("INK\xD6P", 0, 38500);
    // The result, -11500, is in 3000-9999 only; what is carried over is 11500 out.
    EXPECT_DOUBLE_EQ(CarryOverDifference(accounts), 11500);
    auto warning = CarryOverWarning(accounts);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->buttons, Buttons::YesNo);
    // The amount is written with a decimal comma and two places.
    EXPECT_NE(warning->text.find("skillnaden är 11500,00 kr"), std::string::npos) << warning->text;

    // Booked to equity, the carry-over balances; a rounding remainder is no difference.
    accounts.at(2099) = Account("\xC5RETS RESULT", 0, -11500.0004);
    // Adding 2099 at -11500.0004 leaves -0.0004, which is below the rounding tolerance, so there
    // is no warning.
    EXPECT_FALSE(CarryOverWarning(accounts));
}

class ImportLedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::RawLedger last_year;
        last_year.SetProperties("GR\xD6NSAKSBODEN", 150101, 151231);
        last_year.SetChartFlag(0);  // BAS, which the new ledger does not take over
        // Stored balances here are not the vouchers' result; 1920's comes out at 10000 + 50000 -
        // 47500 - 100 + 100 = 12500.
        last_year.SetAccount(1920, "BANK", 10000, 10000);
        last_year.SetAccount(2640,
                             "ING\xC5"
                             "ENDE MOMS",
                             0, 0);
        last_year.SetAccount(2440, "LEV.SKULDER", -1000, -1000);
        last_year.SetAccount(3000, "INT\xC4KTER", 0, 0);
        last_year.SetAccount(4000, "INK\xD6P", 0, 0);
        last_year.SetQuickPostingText('C', "HYRA");
        // Stored balances are stale: the vouchers decide, as last year's reports show.
        last_year.AddVoucher({150301, "F\xD6RS\xC4LJNING", {{1920, 50000}, {3000, -50000}}, {}});
        last_year.AddVoucher({150401, "INK\xD6P", {{4000, 47500}, {1920, -47500}}, {}});
        // These two vouchers on 2640 cancel, so it closes at 0 while still in use.
        last_year.AddVoucher({150501, "MOMS", {{2640, 100}, {1920, -100}}, {}});
        last_year.AddVoucher({150601, "MOMS", {{2640, -100}, {1920, 100}}, {}});
        // Bytes are kept so that tests can prove the import only reads the source.
        source_bytes = last_year.bytes();
        last_year.Save(source_path);

        // The creation context carries the files, the UI, the program and documents folders and a
        // fixed date. CreateLedger writes the empty new ledger at new_path, and the test then
        // opens it as the import target.
        CreateContext ctx{DiskFiles(), ui, dir.File("program"), dir.File("dok"), {2016, 1, 5}};
        ASSERT_TRUE(CreateLedger(ctx, new_path));
        auto opened = OpenLedger(DiskFiles(), new_path);
        ASSERT_TRUE(opened);
        target = std::move(opened->ledger);
        target.set_lock(nullptr);  // the tests open the new ledger again beside it
    }
    test::TempDir dir;
    test::ScriptedUi ui;
    std::string source_path = dir.File("Förra året 2015.bok");
    std::string new_path = dir.File("Nytt år 2016.bok");
    std::string source_bytes;
    Ledger target;
};

TEST_F(ImportLedgerTest, NextYearOpensWithLastYearsClosingBalances) {
    auto source = OpenImportSource(DiskFiles(), source_path);
    ASSERT_TRUE(source);
    // Properties are written first: the source's name with the fiscal year that follows the
    // source's year.
    ASSERT_TRUE(WriteNewLedgerProperties(
        target, WithFollowingFiscalYear(source->ledger.properties, source->ledger.properties,
                                        {2016, 1, 5})));
    ASSERT_TRUE(ImportAccounts(target, source->ledger));
    ASSERT_TRUE(ImportQuickPostings(target, source->ledger));
    EXPECT_TRUE(test::ReadAll(source_path) == source_bytes);  // only read

    // Opened again from disk, so the checks see what was written rather than the in-memory target.
    auto opened = OpenLedger(DiskFiles(), new_path);
    ASSERT_TRUE(opened);
    const Ledger& l = opened->ledger;
    // No repairs means the written balances agree with the new ledger, which has no vouchers.
    EXPECT_TRUE(opened->repairs.empty());
    EXPECT_EQ(l.properties.business_name, PadField("GR\xD6NSAKSBODEN", 40));
    EXPECT_EQ(l.properties.fiscal_start, 160101);
    EXPECT_EQ(l.properties.fiscal_end, 161231);
    // The new ledger keeps the chart it was created with; the source's chart flag is not taken
    // over.
    EXPECT_EQ(l.ChartType(), "EU-BAS");
    EXPECT_EQ(l.next_voucher_no, 1);
    // Last year's trial balance: 1920 10000 + 50000 - 47500 = 12500, 2440 -1000,
    // 2640 0 (kept at 0), 3000 -50000 and 4000 47500 (names kept, from 0).
    for (int n = kFirstAccount; n < 3000; ++n) {
        // The source opened for import holds balances computed from its vouchers, which is why
        // 1920's src.balance is 12500 although 10000 was stored.
        const AccountRecord& src = source->ledger.accounts.at(n);
        EXPECT_EQ(l.accounts.at(n).name, src.name) << n;
        EXPECT_EQ(l.accounts.at(n).opening_balance, src.balance) << n;
        EXPECT_EQ(l.accounts.at(n).balance, src.balance) << n;
    }
    EXPECT_EQ(l.accounts.at(1920).opening_balance, 12500);
    EXPECT_EQ(l.accounts.at(2440).opening_balance, -1000);
    // A balance-sheet account that closes at 0 stays in use, with its name, and opens at 0.
    EXPECT_TRUE(l.accounts.at(2640).InUse());
    EXPECT_EQ(l.accounts.at(2640).opening_balance, 0);
    EXPECT_EQ(l.accounts.at(3000).name, PadField("INT\xC4KTER", 13));
    EXPECT_EQ(l.accounts.at(3000).balance, 0);
    EXPECT_EQ(l.accounts.at(4000).opening_balance, 0);
    // Quick posting 'C' lands at index 2, padded to 23 characters.
    EXPECT_EQ(l.quick_posting_names[2], PadField("HYRA", 23));
    // The last-copy path is not taken over; it is all spaces at its width of 127.
    EXPECT_EQ(l.last_copy_path, std::string(127, ' '));
    EXPECT_TRUE(test::ReadAll(new_path).substr(254, 1270) == source_bytes.substr(254, 1270));
}

// Importing quick postings alone leaves every account unused.
TEST_F(ImportLedgerTest, QuickPostingsWithoutTheChartLeaveTheChartEmpty) {
    auto source = OpenImportSource(DiskFiles(), source_path);
    ASSERT_TRUE(source);
    ASSERT_TRUE(ImportQuickPostings(target, source->ledger));
    auto opened = OpenLedger(DiskFiles(), new_path);
    ASSERT_TRUE(opened);
    for (int n = kFirstAccount; n <= kLastAccount; ++n)
        EXPECT_FALSE(opened->ledger.accounts.at(n).InUse());
    EXPECT_EQ(opened->ledger.quick_posting_names[2], PadField("HYRA", 23));
}

TEST_F(ImportLedgerTest, SourcesThatCannotBeImportedFromAreRefused) {
    EXPECT_EQ(CheckImportSource(new_path, new_path), ImportSource::IsNewLedger);
    fs::create_directory(dir.File("sub"));
    // The check compares the files themselves, so a path through sub/.. to the new ledger is still
    // refused.
    EXPECT_EQ(CheckImportSource(dir.File("sub/../Nytt år 2016.bok"), new_path),
              ImportSource::IsNewLedger);
    EXPECT_EQ(CheckImportSource(dir.File("saknas.bok"), new_path), ImportSource::Missing);
    EXPECT_EQ(CheckImportSource(source_path, new_path), ImportSource::Usable);
    EXPECT_EQ(ImportSourceRefusal(ImportSource::IsNewLedger),
              (MessageBox{"Felmeddelande",
                          "Du kan inte importera från samma bokföringsbok som den Du skapar. "
                          "Importen avbryts.",
                          Icon::Critical, Buttons::Ok}));
    EXPECT_EQ(
        ImportSourceRefusal(ImportSource::Missing),
        (MessageBox{"Felmeddelande", "Bokföringsboken finns inte!", Icon::Warning, Buttons::Ok}));

    // 300000 bytes of text are not a ledger. Opening them fails but not fatally, so creation can
    // still go on without the import.
    test::WriteAll(dir.File("text.bok"), std::string(300000, 'x'));
    auto foreign = OpenImportSource(DiskFiles(), dir.File("text.bok"));
    ASSERT_FALSE(foreign);
    EXPECT_FALSE(foreign.failure().fatal);
}

TEST_F(ImportLedgerTest, AFailingWriteIsFatalWithTheOpenMessage) {
    auto source = OpenImportSource(DiskFiles(), source_path);
    ASSERT_TRUE(source);
    test::FaultyFileLayer files;
    // The first write through the faulty layer fails.
    files.fail_write_number = 1;
    // Reopen moves the target onto the faulty file layer.
    ASSERT_TRUE(target.Reopen(files));
    auto status = ImportAccounts(target, source->ledger);
    ASSERT_FALSE(status);
    // Unlike a refused source, a failed write is fatal and carries the title of the open-ledger
    // message.
    EXPECT_EQ(status.failure().message.title, "Öppna bokföring");
    EXPECT_TRUE(status.failure().fatal);
}

}  // namespace
}  // namespace mivra
