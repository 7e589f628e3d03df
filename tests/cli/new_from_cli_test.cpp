// mivra-cli new --från: next year's ledger from last year's, as the window's
// import makes it, refused while last year's result is not booked.
#include <gtest/gtest.h>

#include <filesystem>

#include "ledger/history.h"
#include "ledger/ledger_paths.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;
using test::RunCliCaptured;

// Builds last year's ledger, its settings and codes files on disk. The target path is left
// uncreated for the new command.
class CliNewFrom : public ::testing::Test {
  protected:
    // The sale leaves revenue that is never closed. The carried balances are then 1920 = 10000 +
    // 1250 - 250 = 11000 against 2010 = -10000, so they do not sum to zero until the result is
    // booked.
    CliNewFrom() {
        // A May-April year, BAS chart, with its VAT settled to zero.
        last.SetProperties("GR\xD6NSAKSBODEN", 150501, 160430);
        // Chart flag 0 is what ChartType later reports as "BAS".
        last.SetChartFlag(0);
        last.SetAccount(1920, "BANK", 10000, 10000);
        last.SetAccount(2010, "EGET KAPITAL", -10000, -10000);
        last.SetAccount(2611, "UTG MOMS 25", 0, 0);
        last.SetAccount(2641, "ING MOMS", 0, 0);
        last.SetAccount(2650, "MOMSREDOVISN", 0, 0);
        last.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 0);
        // Quick posting 'B' shows up later at index 1 of quick_posting_names.
        last.SetQuickPostingText('B', "HYRA");
        last.AddVoucher({150601, "S\xC4LJ", {{1920, 1250}, {3010, -1000}, {2611, -250}}, {}});
        last.AddVoucher({150630, "MOMS", {{2611, 250}, {2650, -250}}, {}});
        last.AddVoucher({150701, "BETALD", {{2650, 250}, {1920, -250}}, {}});
        source = dir.File("2015.bok");
        last.Save(source);
        // The settings file is written in Windows-1252 with CRLF lines. Besides the number and
        // company form, it holds a reported range and a settlement record, which the new year must
        // not inherit.
        test::WriteAll(LedgerSettingsPath(source),
                       "Organisationsnummer=556036-0793\r\nF\xF6retagsform=AB\r\n"
                       "Momsredovisad=150601-150630\r\nMomsavr\xE4kningar=150501:2\r\n");
        test::WriteAll(VatCodesPath(source), "3010 05\r\n");
        target = dir.File("2016.bok");
    }

    test::TempDir dir;
    test::RawLedger last;
    std::string source;
    std::string target;
};

TEST_F(CliNewFrom, NextYearKeepsTheChartSettingsAndQuickPostingsOnceTheResultIsBooked) {
    // Before the year-end close, the carried balances differ by the unbooked 1000, so the command
    // refuses, mentions --force and does not create the target.
    auto refused = RunCliCaptured({"new", target, "--från", source});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(
        refused.err.starts_with("De ingående balanser som förs över summerar inte till "
                                "noll: skillnaden är 1000,00 kr."))
        << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos);
    EXPECT_FALSE(fs::exists(target));

    // After bokslut, side files are added to check which of them the new year copies.
    ASSERT_EQ(RunCliCaptured({"bokslut", source}).code, 0);
    test::WriteAll(SruSettingsPath(source),
                   "1920 7271\r\njustering 7652 500\r\nvarukonton 7512\r\n");
    test::WriteAll(SidePath(source, ".regler"), "HYRA;5010\r\n");
    test::WriteAll(SidePath(source, ".kolumner"), "1930;datum=1\r\n");
    test::WriteAll(SidePath(source, ".bank"), "rad som bokförts förra året\r\n");
    // The message gives the new fiscal year, one year after the source's.
    auto made = RunCliCaptured({"new", target, "--från", source});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out, "Bokföringsboken " + target + " är skapad från " + source +
                            " för räkenskapsåret 160501 - 170430.\n");

    // Opening read-only and finding no repairs shows the new file is consistent as written.
    auto opened = OpenLedger(DiskFiles(), target, {.read_only = true});
    ASSERT_TRUE(opened.ok());
    const Ledger& l = opened->ledger;
    EXPECT_TRUE(opened->repairs.empty());
    EXPECT_EQ(l.ChartType(), "BAS");
    EXPECT_EQ(l.next_voucher_no, 1);
    EXPECT_EQ(l.quick_posting_names[1], PadField("HYRA", kVoucherTextWidth));
    // The booked result of -1000 lands on 2099 as an opening balance, while 8999 starts at zero.
    // This is why 1920's 11000 now balances.
    const struct {
        int account;
        const char* name;
        double opening;
    } accounts[] = {
        {1920, "BANK", 11000},
        {2010, "EGET KAPITAL", -10000},
        {2099, "\xC5RETS RESULT.", -1000},
        {2611, "UTG MOMS 25", 0},
        {2641, "ING MOMS", 0},
        {2650, "MOMSREDOVISN", 0},
        {3010, "F\xD6RS\xC4LJNING", 0},
        {8999, "\xC5RETS RESULT.", 0},
    };
    for (const auto& a : accounts) {
        EXPECT_EQ(l.accounts.at(a.account).name, PadField(a.name, kAccountNameWidth)) << a.account;
        EXPECT_EQ(l.accounts.at(a.account).opening_balance, a.opening) << a.account;
    }
    // The organisation number and company form are carried over. The reported VAT ranges and
    // settlement record start empty.
    auto settings = LoadLedgerSettings(target);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->org_nr, "556036-0793");
    EXPECT_EQ(settings->company_form, CompanyForm::Aktiebolag);
    EXPECT_TRUE(settings->vat_reported.empty());
    EXPECT_FALSE(settings->vat_settlements);
    EXPECT_EQ(test::ReadAll(VatCodesPath(target)), "3010 05\r\n");
    // The return's account fields go along; last year's hand-entered amounts do not.
    EXPECT_EQ(test::ReadAll(SruSettingsPath(target)), "1920 7271\r\nvarukonton 7512\r\n");
    // The bank rules and column mappings too; last year's posted bank lines not.
    EXPECT_EQ(test::ReadAll(SidePath(target, ".regler")), "HYRA;5010\r\n");
    EXPECT_EQ(test::ReadAll(SidePath(target, ".kolumner")), "1930;datum=1\r\n");
    EXPECT_FALSE(fs::exists(SidePath(target, ".bank")));
}

TEST_F(CliNewFrom, ForceCarriesUnbalancedBalancesAndBadArgumentsAreRefused) {
    // Side files left at the new name by an earlier ledger do not survive.
    fs::remove(LedgerSettingsPath(source));
    fs::remove(VatCodesPath(source));
    test::WriteAll(LedgerSettingsPath(target), "Organisationsnummer=212000-0142\r\n");
    test::WriteAll(VatCodesPath(target), "3010 0\r\n");
    // --force carries the unbalanced balances unchanged, so 1920 still opens at 11000.
    auto forced = RunCliCaptured({"new", target, "--från", source, "--force"});
    ASSERT_EQ(forced.code, 0) << forced.err;
    auto opened = OpenLedger(DiskFiles(), target, {.read_only = true});
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->ledger.accounts.at(1920).opening_balance, 11000);
    EXPECT_FALSE(fs::exists(LedgerSettingsPath(target)));
    EXPECT_FALSE(fs::exists(VatCodesPath(target)));

    const struct {
        std::vector<std::string> args;
        int code;
        std::string err_start;
    } cases[] = {
        {{"new", dir.File("a.bok"), "--från", dir.File("saknas.bok")},
         1,
         "Bokföringsboken finns inte: " + dir.File("saknas.bok")},
        {{"new", target, "--från", source}, 1, "Filen " + target + " finns redan."},
        {{"new", dir.File("a.bok"), "--från", source, "--year", "2016"}, 2, "Användning:"},
        {{"new", dir.File("a.bok"), "--force"}, 2, "Användning:"},
        {{"new", dir.File("a.bok"), "--från"}, 2, "Okänt argument: --från"},
    };
    for (const auto& c : cases) {
        auto r = RunCliCaptured(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
    }
    // None of the refused commands may create a.bok.
    EXPECT_FALSE(fs::exists(dir.File("a.bok")));
}

// Files an earlier 2016.bok left: last year's reported VAT, a bank line
// already posted, a history and underlag of vouchers the new ledger lacks.
void LeaveEarlierLedgersFiles(const std::string& target) {
    // Writes side files under the target's name before the target ledger itself exists.
    test::WriteAll(LedgerSettingsPath(target), "Momsredovisad=160501-160531\r\n");
    test::WriteAll(SidePath(target, ".bank"), "rad\n");
    test::WriteAll(HistoryPath(target), "gammal historik\n");
    fs::create_directory(SidePath(target, ".underlag"));
    test::WriteAll(SidePath(target, ".underlag") + "/index.txt", "1\tabc\n");
}

// The one folder they went to, checked whole.
std::string MovedFolder(const test::TempDir& dir) {
    // The temporary directory must hold exactly one entry whose name starts with "2016.tidigare-";
    // otherwise the result is empty. The EXPECTs check that every planted file moved with its
    // content intact.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.File("")))
        if (entry.path().filename().string().starts_with("2016.tidigare-"))
            found.push_back(entry.path().string());
    if (found.size() != 1) return {};
    const std::string& folder = found[0];
    EXPECT_EQ(test::ReadAll(folder + "/2016.bok.ini"), "Momsredovisad=160501-160531\r\n");
    EXPECT_EQ(test::ReadAll(folder + "/2016.bank"), "rad\n");
    EXPECT_EQ(test::ReadAll(folder + "/2016.logg"), "gammal historik\n");
    EXPECT_EQ(test::ReadAll(folder + "/2016.underlag/index.txt"), "1\tabc\n");
    return folder;
}

TEST_F(CliNewFrom, ANewLedgerMovesAnEarlierLedgersFilesAsideAndSaysWhere) {
    LeaveEarlierLedgersFiles(target);
    auto made = RunCliCaptured({"ny", target});
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string folder = MovedFolder(dir);
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(made.err.find("Mivra har flyttat dem till mappen " + folder + "."), std::string::npos)
        << made.err;
    // After creation, the history file is the only one of the ledger's side files that exists.
    for (const std::string& side : LedgerSidePaths(target))
        EXPECT_EQ(fs::exists(side), side == HistoryPath(target)) << side;
    // The history holds a single creation entry, and its details end with the folder the old files
    // went to.
    auto history = ParseHistory(test::ReadAll(HistoryPath(target)));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, "skapad");
    EXPECT_TRUE(history[0].details.ends_with(folder)) << history[0].details;
}

TEST_F(CliNewFrom, NextYearMovesAnEarlierLedgersFilesAsideAndStillCarriesItsSettings) {
    LeaveEarlierLedgersFiles(target);
    // --force is needed because the source year's result is never booked in this fixture.
    auto made = RunCliCaptured({"new", target, "--från", source, "--force"});
    ASSERT_EQ(made.code, 0) << made.err;
    ASSERT_FALSE(MovedFolder(dir).empty());
    // Settings still come from the source, and the moved file's reported range does not leak into
    // the new ledger.
    auto settings = LoadLedgerSettings(target);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->org_nr, "556036-0793");
    EXPECT_TRUE(settings->vat_reported.empty());
    EXPECT_EQ(test::ReadAll(VatCodesPath(target)), "3010 05\r\n");
    EXPECT_FALSE(fs::exists(SidePath(target, ".bank")));
    EXPECT_FALSE(fs::exists(SidePath(target, ".underlag")));
    // With --från, a second history entry follows the creation entry.
    auto history = ParseHistory(test::ReadAll(HistoryPath(target)));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].kind, "skapad");
    EXPECT_EQ(history[1].kind, "från förra året");
}

}  // namespace
}  // namespace mivra
