/*
 * Exercises OpenLedger end to end against ledger files that RawLedger builds byte by byte and
 * saves into a fresh temporary directory. The tests cover reading every region, deriving the next
 * voucher number and the ledger year from the length and dates, rebuilding balances, refusing
 * foreign or short files, reporting damaged vouchers, and cutting a torn tail after a backup is
 * kept. Most checks compare the bytes on disk before and after an open, which shows what a
 * read-only or damaged open leaves untouched. FaultyFileLayer injects write and sync failures
 * where failed repairs must surface.
 */
#include "ledger/open_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

using test::RawLedger;
using test::RawVoucher;

// Each test gets its own TempDir. path is declared after dir because its initializer calls
// dir.File, and members are initialized in declaration order.
class OpenLedgerTest : public ::testing::Test {
  protected:
    // Saves raw to the fixture path first and then opens that file from disk, so each check sees
    // exactly what a real save would leave.
    Outcome<OpenedLedger> Open(const RawLedger& raw, OpenOptions options = {}) {
        raw.Save(path);
        return OpenLedger(DiskFiles(), path, options);
    }
    test::TempDir dir;
    std::string path = dir.File("bok.bok");
};

TEST_F(OpenLedgerTest, ReadsEveryRegionOfALedgerWrittenToTheFormat) {
    RawLedger raw;
    raw.SetProperties("GR\xD6NSAKSBODEN", 50101, 51231);
    raw.SetAccount(1000, "IM ANL.TILLG", 10, 10);
    raw.SetAccount(1920, "BANK", 500, 375);
    raw.SetAccount(9999, "SISTA", 0, 0);
    raw.SetQuickPostingText('C', "HYRA");
    raw.SetChartFlag(0.5);
    raw.AddVoucher({50102, "KONTANT", {{1920, -125}, {6900, 125}}, {}});
    auto opened = Open(raw);
    ASSERT_TRUE(opened);
    const Ledger& l = opened->ledger;
    // Fields come back padded with spaces to their width: the business name to 40, the
    // quick-posting text to 23 and the account names to 13 characters, as the expected literals
    // show.
    EXPECT_EQ(l.properties.business_name, PadField("GR\xD6NSAKSBODEN", 40));
    EXPECT_EQ(l.properties.fiscal_start, 50101);
    EXPECT_EQ(l.properties.fiscal_end, 51231);
    EXPECT_EQ(l.accounts.at(1000).name, "IM ANL.TILLG ");
    EXPECT_EQ(l.accounts.at(9999).name, "SISTA        ");
    EXPECT_EQ(l.accounts.at(1920).balance, 375);
    // The text set for 'C' lands at index 2, so the letters count from 'A' at index 0.
    EXPECT_EQ(l.quick_posting_names[2], PadField("HYRA", 23));
    EXPECT_EQ(l.ChartType(), "BAS");  // 0.5 is not above 0.5
    // One voucher was read, so the next number is 2, and first_new_voucher_no starts equal to it.
    EXPECT_EQ(l.next_voucher_no, 2);
    EXPECT_EQ(l.first_new_voucher_no, 2);
    // The year comes from fiscal_start 50101, a YYMMDD date that lost its leading zero.
    EXPECT_EQ(l.ledger_year, "2005");
    EXPECT_FALSE(opened->torn_tail);
}

TEST_F(OpenLedgerTest, VoucherNumberFollowsTheFileLength) {
    struct Case {
        int vouchers;
        std::int64_t length;
    } cases[] = {{0, 290000}, {1, 290957}, {3, 291211}, {10, 292100}};
    for (const auto& c : cases) {
        RawLedger raw;
        for (int i = 0; i < c.vouchers; ++i) raw.AddVoucher({150101, "V", {}, {}});
        ASSERT_EQ(static_cast<std::int64_t>(raw.bytes().size()), c.length);
        // The pure length function and a real open must agree.
        EXPECT_EQ(NextVoucherNoFromLength(c.length), c.vouchers + 1);
        auto opened = Open(raw);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->ledger.next_voucher_no, c.vouchers + 1) << c.length;
    }
}

TEST_F(OpenLedgerTest, LedgerYearFollowsTheNinetyNineRule) {
    struct Case {
        std::int32_t start;
        const char* year;
    } cases[] = {{150101, "2015"}, {50701, "2005"}, {101, "2000"}, {990101, "1999"}};
    for (const auto& c : cases) EXPECT_EQ(LedgerYear(c.start), c.year) << c.start;
}

TEST_F(OpenLedgerTest, RebuildNamesUnknownAccountsAndRepairsSignedDifferences) {
    RawLedger raw;
    raw.SetAccount(1920, "BANK", 0, -100);             // the vouchers give +100: wrong sign
    raw.SetAccount(3000, "INT\xC4KTER", 0, -100.002);  // off by 0.002
    raw.SetAccount(1910, "KASSA", 50, 49.9995);        // off by 0.0005: left alone
    raw.AddVoucher({150105, "F\xD6RS\xC4LJNING", {{1920, 100}, {3000, -100}}, {}});
    raw.AddVoucher({150106, "OK\xC4ND", {{4010, 30}, {1920, -30}}, {0, 3}});
    raw.AddVoucher({150107, "KASSA", {{1910, 0}}, {}});
    raw.Save(path);

    // The read-only open comes first, so the file still holds the unrepaired bytes when the byte
    // comparison runs.
    auto read_only = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(read_only);
    EXPECT_TRUE(test::ReadAll(path) == raw.bytes()) << "read-only open must not write";

    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    const Ledger& l = opened->ledger;
    // Account 4010 appears only in a voucher. The rebuild adds it under the name "?" and gives it
    // the balance from its voucher rows.
    EXPECT_EQ(l.accounts.at(4010).name, "?            ");
    EXPECT_EQ(l.accounts.at(4010).balance, 30);
    // 1920 ends at 70: +100 from the first voucher minus 30 from the second. 3000 is corrected by
    // 0.002 while 1910 keeps its 0.0005 gap, so the tolerance lies between those two values.
    EXPECT_DOUBLE_EQ(l.accounts.at(1920).balance, 70);
    EXPECT_DOUBLE_EQ(l.accounts.at(3000).balance, -100);
    EXPECT_DOUBLE_EQ(l.accounts.at(1910).balance, 49.9995);
    ASSERT_EQ(opened->repairs.size(), 4u);
    EXPECT_EQ(opened->repairs[0].kind, BalanceRepair::Kind::Named);
    EXPECT_EQ(opened->repairs[0].account, 4010);
    // Reading only, the open still reports the same four repairs it would make; it just does not
    // write them.
    EXPECT_EQ(read_only->repairs.size(), 4u);

    // The repairs are on disk: a second open finds nothing to do.
    opened->ledger.set_lock(nullptr);  // let go, as closing the window would
    // The second writable open can take the file only after the first one's lock is released
    // above.
    auto again = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->repairs.empty());
}

TEST_F(OpenLedgerTest, RefusesFilesThatAreNotLedgers) {
    test::WriteAll(path, "Mivra bokf");  // shorter than the identification
    auto short_file = OpenLedger(DiskFiles(), path);
    ASSERT_FALSE(short_file);
    EXPECT_EQ(short_file.failure().message.title, "Varning");
    EXPECT_EQ(short_file.failure().message.icon, Icon::Critical);
    EXPECT_TRUE(short_file.failure().fatal);

    // The file is long enough, but its content fails the identification check, which yields this
    // exact message.
    test::WriteAll(path, std::string(300000, 'x'));
    EXPECT_EQ(OpenLedger(DiskFiles(), path).failure().message.text,
              "Filen Du försöker öppna har ej skapats av Mivra. Av säkerhetsskäl avbryts "
              "programkörningen.");

    // A missing file gets a different title but is just as fatal.
    auto missing = OpenLedger(DiskFiles(), dir.File("saknas.bok"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().message.title, "Felmeddelande");
    EXPECT_TRUE(missing.failure().fatal);
}

TEST_F(OpenLedgerTest, AShortLedgerFailsToOpen) {
    RawLedger raw;
    test::WriteAll(path, raw.bytes().substr(0, 5000));  // identification passes, accounts missing
    EXPECT_EQ(OpenLedger(DiskFiles(), path).failure().message.title, "Felmeddelande");
}

TEST_F(OpenLedgerTest, DamagedVouchersAreNamedAndNothingIsRepairedFromThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        RawVoucher voucher;
        const char* finding;  // part of what is said about it
    };
    // Voucher numbers are the case position plus one. 160229 is accepted as a leap day while
    // 150229 is not, and 99999999.99 passes while larger amounts exceed the limit. In the last
    // case the difference is 1 + 1e9 = 1000000001.
    const Case cases[] = {
        {{150101, "BRA", {{1920, 10}, {3000, -10}}, {}}, nullptr},
        {{0, "NOLL", {{1920, 10}, {3000, -10}}, {}}, "datumet 000000 finns inte"},
        {{151301, "MÅNAD", {{1920, 10}, {3000, -10}}, {}}, "datumet 151301 finns inte"},
        {{150101, "NAN", {{1920, nan}, {3000, -10}}, {}}, "rad 1: beloppet är inget tal"},
        {{150101, "INF", {{1920, 10}, {3000, -inf}}, {}}, "rad 2: beloppet är inget tal"},
        {{150101, "STORT", {{1920, 12345678901234.0}, {3000, -12345678901234.0}}, {}},
         "rad 1: beloppet 12345678901234,00 är över gränsen"},
        {{150101, "KONTO", {{123, 5}, {1920, -5}}, {}}, "rad 1: kontot 123 finns inte"},
        {{150101, "OBALANS", {{1920, 10}, {3000, -9.99}}, {}},
         "raderna balanserar inte (skillnad 0,01)"},
        {{150229, "SKOTTDAG", {{1920, 10}, {3000, -10}}, {}}, "datumet 150229 finns inte"},
        {{160229, "SKOTTÅR", {{1920, 10}, {3000, -10}}, {}}, nullptr},
        {{150431, "APRIL", {{1920, 10}, {3000, -10}}, {}}, "datumet 150431 finns inte"},
        {{-150101, "MINUS", {{1920, 10}, {3000, -10}}, {}}, "datumet -150101 finns inte"},
        {{1150101, "SJU", {{1920, 10}, {3000, -10}}, {}}, "datumet 1150101 finns inte"},
        {{150101, "UTAN KONTO", {{1920, 10}, {3000, -10}, {0, 4}}, {}}, "rad 3: belopp utan konto"},
        {{150101, "GRÄNS", {{1920, 99999999.99}, {3000, -99999999.99}}, {}}, nullptr},
        {{150101, "10000", {{10000, 5}, {1920, -5}}, {}}, "rad 1: kontot 10000 finns inte"},
        // Every finding of one voucher, in row order, joined.
        {{150100, "ALLT", {{999, 1}, {1920, 1e9}}, {}},
         "datumet 150100 finns inte; rad 1: kontot 999 finns inte; rad 2: beloppet "
         "1000000000,00 är över gränsen 100 miljoner; raderna balanserar inte (skillnad "
         "1000000001,00)"},
    };
    RawLedger raw;
    raw.SetAccount(1920, "BANK", 0, 0);
    raw.SetAccount(3000, "INT\xC4KTER", 0, 0);
    for (const auto& c : cases) raw.AddVoucher(c.voucher);
    raw.Save(path);
    const std::string before = raw.bytes();

    // Opened for reading only, the pass reads the same bytes the same way.
    auto looked_at = OpenLedger(DiskFiles(), path, {.read_only = true});
    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(looked_at);
    // Both opens must report the same findings in the same order.
    ASSERT_EQ(looked_at->damage.size(), opened->damage.size());
    for (std::size_t i = 0; i < opened->damage.size(); ++i)
        EXPECT_EQ(looked_at->damage[i].what, opened->damage[i].what);
    // Clean cases leave no entry, so next advances only for cases that expect a finding.
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].finding) continue;
        ASSERT_LT(next, opened->damage.size());
        const LedgerDamage& d = opened->damage[next++];
        EXPECT_EQ(d.voucher_no, static_cast<int>(i) + 1);
        EXPECT_NE(d.what.find(cases[i].finding), std::string::npos) << d.what;
    }
    // The sums run through nan: the accounts are damage too, never "repaired" to nan.
    ASSERT_EQ(opened->damage.size(), next + 2);
    // Account damage follows all voucher damage, with 1920 before 3000.
    EXPECT_EQ(opened->damage[next].account, 1920);
    EXPECT_EQ(opened->damage[next + 1].account, 3000);
    EXPECT_TRUE(test::ReadAll(path) == before) << "a balance from damaged vouchers is no repair";
    // The notice points the user to the command-line check.
    EXPECT_NE(DamageNotice(path, opened->damage).find("mivra-cli kontroll"), std::string::npos);
}

TEST_F(OpenLedgerTest, ANanOpeningBalanceIsDamageNotARepair) {
    RawLedger raw;
    raw.SetAccount(1920, "BANK", std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::quiet_NaN());
    raw.SetAccount(3000, "INT\xC4KTER", 0, 7);  // a real repair: still not written
    auto opened = Open(raw);
    ASSERT_TRUE(opened);
    // Only the NaN account is reported. The 3000 difference is not listed as damage.
    ASSERT_EQ(opened->damage.size(), 1u);
    EXPECT_EQ(opened->damage[0].account, 1920);
    EXPECT_EQ(opened->damage[0].what, "den ingående balansen är inget tal");
    // The open was writable, yet the file is unchanged, because damage stops any repair from being
    // written.
    EXPECT_TRUE(test::ReadAll(path) == raw.bytes());
}

TEST_F(OpenLedgerTest, AllZeroRecordsAtTheEndAreATornTail) {
    RawLedger raw;
    raw.SetAccount(1920, "BANK", 0, 10);
    raw.SetAccount(3000, "INT\xC4KTER", 0, -10);
    raw.AddVoucher({150101, "ETT", {{1920, 10}, {3000, -10}}, {}});
    // The two appended all-zero records are 127 bytes each.
    const std::string padded = raw.bytes() + std::string(2 * 127, '\0');
    test::WriteAll(path, padded);

    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->torn_tail);
    // The zero records are not counted as vouchers, raise no damage, and are cut off, while the
    // backup keeps the padded original.
    EXPECT_EQ(opened->torn_tail->complete_vouchers, 1);
    EXPECT_EQ(opened->ledger.next_voucher_no, 2);
    EXPECT_TRUE(opened->damage.empty());
    EXPECT_TRUE(test::ReadAll(path) == raw.bytes());
    EXPECT_TRUE(test::ReadAll(opened->torn_tail->backup_path) == padded);
}

TEST_F(OpenLedgerTest, AFilePastTheVoucherLimitIsRefusedBeforeAnythingIsCut) {
    RawLedger raw;
    test::WriteAll(path, raw.bytes());
    // The file is grown 127 + 1 bytes past the offset of voucher kMaxVouchers + 1.
    std::filesystem::resize_file(path, VoucherOffset(kMaxVouchers + 1) + 127 + 1);
    const auto size = std::filesystem::file_size(path);
    EXPECT_FALSE(OpenLedger(DiskFiles(), path));
    // The open is refused before any cut or backup, so the size is unchanged and no .skadad copy
    // exists.
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_FALSE(std::filesystem::exists(path + ".skadad"));
}

TEST_F(OpenLedgerTest, TornVoucherIsCutAfterKeepingACopy) {
    RawLedger raw;
    raw.SetAccount(1920, "BANK", 0, 30);
    raw.SetAccount(3000, "INT\xC4KTER", 0, -30);
    raw.AddVoucher({150101, "ETT", {{1920, 10}, {3000, -10}}, {}});
    raw.AddVoucher({150102, "TV\xC5", {{1920, 20}, {3000, -20}}, {}});
    std::string torn = raw.bytes() + std::string(60, '\x01');  // a third voucher cut short
    test::WriteAll(path, torn);

    // A read-only open reports the torn tail and numbers the next voucher 3 without touching the
    // file.
    auto ro = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(ro);
    ASSERT_TRUE(ro->torn_tail);
    EXPECT_EQ(ro->ledger.next_voucher_no, 3);
    EXPECT_TRUE(test::ReadAll(path) == torn);

    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->torn_tail);
    EXPECT_EQ(opened->torn_tail->complete_vouchers, 2);
    EXPECT_EQ(opened->ledger.next_voucher_no, 3);
    // The writable open cuts the partial bytes, leaving exactly two whole vouchers.
    EXPECT_TRUE(test::ReadAll(path) == raw.bytes());
    EXPECT_TRUE(test::ReadAll(opened->torn_tail->backup_path) == torn);
    // The notice must name the backup path so the user can find the copy.
    EXPECT_NE(TornTailNotice(*opened->torn_tail).find(opened->torn_tail->backup_path),
              std::string::npos);
}

TEST_F(OpenLedgerTest, LengthsBetweenTheAccountsAndTheFirstVoucherKeepNoVoucher) {
    struct Case {
        std::int64_t length;
        int complete;
        bool exact;
        std::int64_t kept;
    } cases[] = {
        {290000, 0, true, 290000}, {290500, 0, false, 290000}, {290956, 0, false, 290000},
        {290957, 1, true, 290957}, {291000, 1, false, 290957}, {291211, 3, true, 291211},
    };
    for (const auto& c : cases) {
        auto lc = CheckLedgerLength(c.length);
        EXPECT_EQ(lc.complete_vouchers, c.complete) << c.length;
        EXPECT_EQ(lc.exact, c.exact) << c.length;
        EXPECT_EQ(lc.kept_length, c.kept) << c.length;
    }
}

TEST_F(OpenLedgerTest, FailedRepairWriteIsReportedNotHidden) {
    RawLedger raw;
    raw.SetAccount(1920, "BANK", 0, 999);
    // 1920 is stored as 999 but its vouchers give 1, so opening must write a repair.
    raw.AddVoucher({150101, "V", {{1920, 1}, {3000, -1}}, {}});
    raw.Save(path);
    test::FaultyFileLayer faulty;
    // Failing the first write turns the open into a fatal failure instead of a silent success.
    faulty.fail_write_number = 1;
    auto opened = OpenLedger(faulty, path);
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.failure().fatal);

    test::FaultyFileLayer no_sync;
    // Even when the writes succeed, a failed sync still fails the open.
    no_sync.fail_sync = true;
    EXPECT_FALSE(OpenLedger(no_sync, path));
}

// A writer undoing a failed posting cuts the ledger shorter in place; a
// reader that opened it meanwhile goes on reading what it read, where a
// mapping of the cut pages would end the program.
TEST_F(OpenLedgerTest, AReaderSurvivesTheWriterCuttingTheLedgerShorter) {
    RawLedger raw;
    raw.SetAccount(1910, "KASSA", 0, 200);
    raw.SetAccount(3000, "INT\xC4KTER", 0, -200);
    for (int i = 0; i < 200; ++i) raw.AddVoucher({150102, "KONTANT", {{1910, 1}, {3000, -1}}, {}});
    raw.Save(path);
    // Although the writer holds the exclusive lock, the read-only open still succeeds.
    LockAttempt writer = DiskFiles().LockExclusive(path);
    ASSERT_TRUE(writer.lock);
    auto reader = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(reader->ledger.voucher_count(), 200);

    auto cut = DiskFiles().Open(path, OpenMode::ReadWrite);
    // Truncating to VoucherOffset(11) leaves only 10 vouchers on disk.
    ASSERT_TRUE(cut && cut->Truncate(VoucherOffset(11)));
    int seen = 0;
    // All 200 vouchers are still yielded from what the reader read before the cut.
    EXPECT_TRUE(reader->ledger.ForEachVoucher(1, 200, [&](int, const VoucherRecord& v) {
        seen += v.text.starts_with("KONTANT") ? 1 : 0;
    }));
    EXPECT_EQ(seen, 200);
}

TEST_F(OpenLedgerTest, WriteProtectedLedgerIsMadeWritable) {
    RawLedger raw;
    raw.Save(path);
    // Only the owner's read permission is left on the file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    // The write succeeding shows that opening gave the ledger write permission again.
    EXPECT_TRUE(opened->ledger.WriteAccount(1920));
}

}  // namespace
}  // namespace mivra
