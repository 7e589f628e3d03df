/*
 * Checks the processing history: postings, account and opening-balance changes, property edits and
 * repairs at opening each append a line to a file derived from the ledger's path, and ParseHistory
 * reads the lines back as tab-separated time, signature, kind and details. The fixture saves a
 * small raw ledger that already holds voucher 1. It then fixes the signature through the
 * environment, the time zone and the history clock, and its destructor puts all three back. Each
 * fixture test opens that ledger from disk, acts on it and reads the history with Lines(). Tests
 * outside the fixture cover the local time stamp, the signature order and the search for vouchers
 * that have no line.
 */
#include "ledger/history.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dialogs/opening_balance_rules.h"
#include "dialogs/properties_rules.h"
#include "entry/correction.h"
#include "entry/posting.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// 2026-03-14 09:02:11 UTC, in winter time in Sweden.
constexpr std::time_t kWinter = 1773478931;

class History : public ::testing::Test {
  protected:
    History() {
        // Stored balances agree with the voucher added below (5000 + 10 = 5010, 0 - 10 = -10), so
        // opening writes no repair line; the repair test changes this account to get one.
        raw.SetAccount(1920, "BANK", 5000, 5010);
        raw.SetAccount(3000, "F\xD6RS\xC4LJNING", 0, -10);
        // Voucher 1 exists before any history does, so the first line written starts the history
        // by saying vouchers 1-1 came before it.
        raw.AddVoucher({150105, "F\xD6RE HISTORIKEN", {{1920, 10}, {3000, -10}}, {}});
        path = dir.File("bok.bok");
        raw.Save(path);
        // The environment signature wins over a configured one and over the login name (see the
        // signature test), so every line written here carries it.
        setenv("MIVRA_SIGNATUR", "Anna Ek", 1);
        setenv("TZ", "Europe/Stockholm", 1);
        // tzset makes the C library reread TZ; without it the local-time conversion could keep the
        // old zone.
        tzset();
        // The history takes its time from this clock, so every line written in the fixture carries
        // kWinter.
        SetHistoryClock([] { return kWinter; });
    }
    // Undoes the constructor's settings so tests outside the fixture see the process defaults
    // again, with the clock back on the system time.
    ~History() override {
        unsetenv("MIVRA_SIGNATUR");
        unsetenv("TZ");
        tzset();
        SetHistoryClock([] { return std::time(nullptr); });
    }
    // Opens the saved file for writing through the real file layer. EXPECT is used rather than
    // ASSERT because gtest's ASSERT macros need a function that returns void.
    Ledger Open() {
        auto opened = OpenLedger(DiskFiles(), path);
        EXPECT_TRUE(opened.ok());
        return std::move(opened->ledger);
    }
    // One balanced voucher: 100,00 debited to 1920 and 100,00 credited to 3000, with the amounts
    // in the entry form that puts the sign after the number.
    static VoucherInput Sale(const std::string& text = "F\xD6RS\xC4LJNING") {
        VoucherInput in;
        in.date = "150315";
        in.text = text;
        in.accounts = {"1920 BANK", "3000 F\xD6RS\xC4LJNING"};
        in.amounts = {"100,00+", "100,00-"};
        return in;
    }
    std::vector<HistoryLineFields> Lines() { return ParseHistory(*ReadHistory(path)); }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
};

// Each PostedBy value names its source in parentheses after the voucher number. The seven postings
// become vouchers 2-8 because voucher 1 was already on file.
TEST_F(History, EachWayOfPostingWritesOneLineWithTimeSignatureAndHow) {
    const std::pair<PostedBy, std::string> ways[] = {
        {PostedBy::Window, "verifikation 2 (fönstret)"},
        {PostedBy::QuickPosting, "verifikation 3 (snabbkontering)"},
        {PostedBy::Guide, "verifikation 4 (guiden)"},
        {PostedBy::CliPost, "verifikation 5 (mivra-cli post)"},
        {PostedBy::BankStatement, "verifikation 6 (kontoutdrag)"},
        {PostedBy::VatSettlement, "verifikation 7 (momsavräkning)"},
        {PostedBy::YearResult, "verifikation 8 (årets resultat)"},
    };
    Ledger ledger = Open();
    for (const auto& [how, details] : ways) {
        auto posted = PostVoucher(ledger, Sale(), how);
        ASSERT_TRUE(posted.ok());
        // history_failure is false when the line was written; the posting itself is reported ok
        // either way (see the failed-write test).
        EXPECT_FALSE(posted->history_failure);
    }
    auto lines = Lines();
    // Voucher 1 was on file before the history began: one line says so, first.
    ASSERT_EQ(lines.size(), std::size(ways) + 1);
    EXPECT_EQ(lines[0].kind, "historik");
    EXPECT_EQ(lines[0].details,
              "behandlingshistoriken börjar; verifikationerna 1-1 bokfördes innan den fanns");
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        // kWinter shown in the pinned zone: 09:02:11 UTC plus one hour of winter offset gives
        // 10:02:11+01:00.
        EXPECT_EQ(lines[i + 1].time, "2026-03-14T10:02:11+01:00");
        EXPECT_EQ(lines[i + 1].signature, "Anna Ek");
        EXPECT_EQ(lines[i + 1].kind, "bokförd");
        EXPECT_EQ(lines[i + 1].details, ways[i].second);
    }
    // The opening line covers voucher 1 and a bokförd line covers each of 2-8, so no voucher up to
    // the ledger's count lacks a line.
    EXPECT_TRUE(VouchersWithoutHistory(VouchersInHistory(lines), ledger.voucher_count()).empty());
}

TEST_F(History, ACorrectionNamesTheVoucherItCorrects) {
    Ledger ledger = Open();
    ASSERT_TRUE(PostVoucher(ledger, Sale(), PostedBy::Window).ok());
    // Builds the input for a voucher that corrects voucher 2. Posting it as a Correction makes it
    // voucher 3 and writes a korrigering line that names both numbers.
    auto prepared = PrepareCorrection(ledger, 2, "150316");
    ASSERT_TRUE(prepared.ok());
    ASSERT_TRUE(PostVoucher(ledger, prepared->input, PostedBy::Correction).ok());
    auto lines = Lines();
    // The opening line, the posting of voucher 2, then the correction.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].kind, "korrigering");
    EXPECT_EQ(lines[2].details, "verifikation 3 korrigerar verifikation 2");
}

TEST_F(History, LinesAreAppendedToWhatIsThereAndNeverRewritten) {
    const std::string earlier = "2025-01-01T00:00:00+01:00\tBo\tskapad\tbokföringsboken skapad\n";
    // A history that is there before opening means no "begins" line is added, although voucher 1
    // has no line in it.
    test::WriteAll(HistoryPath(path), earlier);
    Ledger ledger = Open();
    ASSERT_TRUE(PostVoucher(ledger, Sale(), PostedBy::Window).ok());
    // Raw bytes are compared, so any rewrite, reordering or re-encoding of the earlier line would
    // show up.
    std::string bytes = test::ReadAll(HistoryPath(path));
    EXPECT_TRUE(bytes.starts_with(earlier));
    // The history existed already: no line claims it began now.
    EXPECT_EQ(bytes.substr(earlier.size()),
              "2026-03-14T10:02:11+01:00\tAnna Ek\tbokförd\tverifikation 2 (fönstret)\n");
}

TEST_F(History, AFailedWriteIsReportedAndThePostingStands) {
    // The faulty layer refuses only files ending in .logg, so only the history write fails.
    test::FaultyFileLayer refusing;
    refusing.refuse_suffix = ".logg";
    // RecordHistory returns a message when the write fails, and that message names the history
    // file.
    auto failed = RecordHistory(path, LedgerCreatedEvent(), refusing);
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->text.find("bok.logg"), std::string::npos);

    // A folder where the history should be: it cannot be written.
    std::filesystem::create_directory(HistoryPath(path));
    Ledger ledger = Open();
    // The posting still succeeds and moves the next voucher number to 3; only history_failure
    // tells the caller that the line was lost.
    auto posted = PostVoucher(ledger, Sale(), PostedBy::Window);
    ASSERT_TRUE(posted.ok());
    EXPECT_TRUE(posted->history_failure);
    EXPECT_EQ(ledger.next_voucher_no, 3);
}

TEST_F(History, ChangesBesidePostingsWriteTheirLines) {
    Ledger ledger = Open();
    // A new account with an opening balance, then a new name for it.
    ASSERT_TRUE(SaveOpeningBalance(ledger, DiskFiles(), "1930 f\xF6retagskonto", "500,00+").ok());
    // Same balance under a new name: only a rename line is written.
    ASSERT_TRUE(SaveOpeningBalance(ledger, DiskFiles(), "1930 bank", "500,00+").ok());
    // Saving what is already there says nothing.
    ASSERT_TRUE(SaveOpeningBalance(ledger, DiskFiles(), "1930 bank", "500,00+").ok());
    // A voucher that renames an account names it.
    VoucherInput renaming = Sale();
    // The account field carries a new name for an existing account; as the expected list shows,
    // its rename line comes after the posting's own line.
    renaming.accounts[1] = "3000 INT\xC4KTER";
    ASSERT_TRUE(PostVoucher(ledger, renaming, PostedBy::Window).ok());

    std::vector<std::pair<std::string, std::string>> seen;
    // Only kind and details are compared; time and signature are checked in the first test.
    for (const auto& line : Lines()) seen.emplace_back(line.kind, line.details);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"historik",
         "behandlingshistoriken börjar; verifikationerna 1-1 bokfördes innan den fanns"},
        {"konto", "konto 1930 FÖRETAGSKONTO lagt till"},
        {"ingående balans", "konto 1930: 0,00 → 500,00"},
        {"konto", "konto 1930 bytte namn: FÖRETAGSKONTO → BANK"},
        {"bokförd", "verifikation 2 (fönstret)"},
        {"konto", "konto 3000 bytte namn: FÖRSÄLJNING → INTÄKTER"},
    };
    EXPECT_EQ(seen, expected);
}

// PropertyChanges compares the properties together with a chart value and gives one event per
// changed field, in the order name, fiscal-year end, chart. The expected texts name the chart
// values 0.0 and 1.0 as BAS and EU-BAS.
TEST_F(History, PropertiesChangedAreNamedFieldByField) {
    LedgerProperties before;
    // The name is padded to its stored width, but the event text shows it without the padding.
    before.business_name = PadField("ANNAS CAF\xC9", kBusinessNameWidth);
    before.fiscal_start = 150101;
    before.fiscal_end = 151231;
    PropertiesValues after{before, 1.0};
    after.properties.business_name = PadField("ANNAS KAF\xC9 AB", kBusinessNameWidth);
    after.properties.fiscal_end = 160630;
    auto events = PropertyChanges(before, 0.0, after);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].details, "Företagets namn: \"ANNAS CAFÉ\" → \"ANNAS KAFÉ AB\"");
    EXPECT_EQ(events[1].details, "Räkenskapsår t o m: \"151231\" → \"160630\"");
    EXPECT_EQ(events[2].details, "Kontoplan: \"BAS\" → \"EU-BAS\"");
    EXPECT_EQ(events[0].kind, "egenskaper");
    // Unchanged properties and an unchanged chart give no events.
    EXPECT_TRUE(PropertyChanges(before, 0.0, {before, 0.0}).empty());
}

TEST_F(History, ARepairWrittenAtOpeningIsRecordedAndALookIsNot) {
    // A stored balance of 4000 disagrees with the vouchers (5000 + 10 = 5010), so opening has
    // something to repair.
    raw.SetAccount(1920, "BANK", 5000, 4000);
    raw.Save(path);
    // A read-only open writes nothing, and that includes the history.
    ASSERT_TRUE(OpenLedger(DiskFiles(), path, {.read_only = true}).ok());
    EXPECT_EQ(*ReadHistory(path), "");
    // A writable open saves the repair and records it after the opening line.
    Open();
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kind, "rättad");
    EXPECT_EQ(lines[1].details, "konto 1920: saldo 4000,00 → 5010,00 (räknat ur verifikationerna)");
}

TEST_F(History, AVoucherWithoutItsLineIsFound) {
    // The time and signature fields are placeholders, because only kind and details decide which
    // vouchers have a line.
    auto lines = ParseHistory(
        "t\ts\thistorik\tbehandlingshistoriken börjar; verifikationerna 1-2 bokfördes innan den "
        "fanns\n"
        "t\ts\tbokförd\tverifikation 3 (fönstret)\n"
        "t\ts\tbokförd\tverifikationerna 5-6 (SIE)\n"
        "t\ts\tkorrigering\tverifikation 8 korrigerar verifikation 3\n");
    // The opening line gives 1-2, then come 3, the range 5-6 and the correcting voucher 8; of 1-9
    // that leaves 4, 7 and 9.
    EXPECT_EQ(VouchersWithoutHistory(VouchersInHistory(lines), 9), (std::vector<int>{4, 7, 9}));

    // An edited history may claim more vouchers before it than any ledger
    // holds, up to the largest number there is; none is then without a line.
    auto claimed = ParseHistory(
        "t\ts\thistorik\tbehandlingshistoriken börjar; verifikationerna 1-2147483647 "
        "bokfördes innan den fanns\n");
    // Only vouchers up to 9 are asked about, and the claimed range covers all of them.
    EXPECT_EQ(VouchersWithoutHistory(VouchersInHistory(claimed), 9), std::vector<int>{});
}

TEST(HistoryTime, TheOffsetFromUtcFollowsSummerTime) {
    setenv("TZ", "Europe/Stockholm", 1);
    tzset();
    EXPECT_EQ(IsoLocalTime(kWinter), "2026-03-14T10:02:11+01:00");
    // Adding 100 days moves into summer time, so the offset becomes +02:00 and the same UTC
    // instant shows as 11:02:11.
    EXPECT_EQ(IsoLocalTime(kWinter + 100 * 86400), "2026-06-22T11:02:11+02:00");
    // This test is outside the fixture, so it restores the default zone itself.
    unsetenv("TZ");
    tzset();
}

TEST(HistorySignature, TheEnvironmentOverridesTheSettingWhichOverridesTheLogin) {
    unsetenv("MIVRA_SIGNATUR");
    SetConfiguredSignature("");
    // An empty configured signature counts as unset, so the login name is used.
    EXPECT_EQ(CurrentSignature(), LoginName());
    SetConfiguredSignature("Bo\tBerg");
    // The tab becomes a space, because tabs separate the fields of a history line.
    EXPECT_EQ(CurrentSignature(), "Bo Berg");
    setenv("MIVRA_SIGNATUR", "skript", 1);
    EXPECT_EQ(CurrentSignature(), "skript");
    // Clears both sources so that later tests start without them.
    unsetenv("MIVRA_SIGNATUR");
    SetConfiguredSignature("");
}

}  // namespace
}  // namespace mivra
