// mivra-cli moms: the window's report and upload file bytes, the settlement
// voucher with --bokför, and the reported-period guard of every posting command.
#include <gtest/gtest.h>

#include <filesystem>

#include "ledger/ledger_settings.h"
#include "reports/vat_fixture.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

using test::RunCliCaptured;

std::string Golden(const std::string& name) {
    return test::ReadAll(std::string(MIVRA_VAT_GOLDEN_DIR) + "/" + name);
}

class CliMoms : public ::testing::Test {
  protected:
    CliMoms() {
        path = dir.File("Test.bok");
        test::SmallVatLedger().Save(path);
        original = test::ReadAll(path);
    }
    CliArgs Moms(std::initializer_list<std::string> rest) {
        CliArgs args{"moms", path};
        args.insert(args.end(), rest);
        return args;
    }
    test::TempDir dir;
    std::string path;
    std::string original;
};

TEST_F(CliMoms, WritesTheReportAndUploadFileWithoutTouchingTheLedger) {
    auto shown = RunCliCaptured(Moms({"--period", "2015-Q1", "--orgnr", "5560360793"}));
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_TRUE(shown.out == Golden("Momsdeklaration.txt"));
    EXPECT_EQ(shown.err, "");
    // A person at a terminal reads the same report in UTF-8.
    auto on_terminal =
        test::RunCliOnTerminal(Moms({"--period", "2015-Q1", "--orgnr", "5560360793"}));
    EXPECT_EQ(on_terminal.out, Utf8FromCp1252(Golden("Momsdeklaration.txt")));

    const std::string report = dir.File("rapport.txt");
    const std::string eskd = dir.File("moms_201503.eskd");
    auto written = RunCliCaptured(
        Moms({"--period", "2015-Q1", "--orgnr", "556036-0793", "-o", report, "--eskd", eskd}));
    ASSERT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_TRUE(test::ReadAll(report) == Golden("Momsdeklaration.txt"));
    EXPECT_TRUE(test::ReadAll(eskd) == Golden("moms_201503.eskd"));
    EXPECT_TRUE(test::ReadAll(path) == original);
    EXPECT_FALSE(std::filesystem::exists(LedgerSettingsPath(path)));
}

TEST_F(CliMoms, UsageErrorsExitTwoAndRefusalsOneWritingNothing) {
    const std::string out = dir.File("ut.txt");
    struct Case {
        std::vector<std::string> rest;
        int code;
        const char* err_part;
    } const cases[] = {
        {{}, 2, "Ange perioden"},
        {{"--period", "2015-13"}, 2, "ÅÅÅÅ-MM"},
        {{"--period", "2015-01", "--hej"}, 2, "Okänt argument: --hej"},
        {{"--period", "2015-01", "--force"}, 2, "--force gäller bara"},
        {{"--period", "2015-01", "--orgnr"}, 2, "--orgnr saknar värde"},
        {{"--period", "2016-01", "-o", out}, 1, "ligger utanför räkenskapsåret"},
        {{"--period", "2015-01", "--orgnr", "556036-0794", "-o", out}, 1, "kontrollsiffra"},
        {{"--period", "2015-01", "--eskd", out}, 1, "behöver organisationsnumret"},
        {{"--period", "2015-01", "-o", out, "--eskd", path, "--orgnr", "5560360793"},
         1,
         "är en bokföringsbok"},
    };
    for (const Case& c : cases) {
        CliArgs args{"moms", path};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        auto r = RunCliCaptured(args);
        EXPECT_EQ(r.code, c.code) << c.err_part;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.err_part;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err_part;
        EXPECT_TRUE(test::ReadAll(path) == original) << c.err_part;
    }
    auto missing = RunCliCaptured({"moms", dir.File("saknas.bok"), "--period", "år"});
    EXPECT_EQ(missing.code, 1);
}

TEST_F(CliMoms, BokforPostsTheSettlementOnceAndPostGuardsThePeriod) {
    auto settled = RunCliCaptured(Moms(
        {"--period", "2015-Q1", "--orgnr", "556036-0793", "-o", dir.File("r.txt"), "--bokför"}));
    ASSERT_EQ(settled.code, 0) << settled.err;
    EXPECT_EQ(settled.err, "Momsavräkningen är bokförd som verifikation 8.\n");
    auto settings = LoadLedgerSettings(path);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->org_nr, "556036-0793");
    EXPECT_EQ(settings->vat_reported, (std::vector<std::pair<int, int>>{{150101, 150331}}));

    const std::string after = test::ReadAll(path);
    auto again = RunCliCaptured(Moms({"--period", "2015-03", "--bokför"}));
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err,
              "Perioden är redan momsredovisad. Vill du bokföra ändå? Ange i så fall --force.\n");
    EXPECT_TRUE(test::ReadAll(path) == after);

    CliArgs late{"post",  path,   "--date", "150331", "--text", "SEN",
                 "--row", "1930", "10",     "--row",  "3010",   "10-"};
    auto refused = RunCliCaptured(late);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, again.err);
    EXPECT_TRUE(test::ReadAll(path) == after);
    late.push_back("--force");
    auto forced = RunCliCaptured(late);
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_EQ(forced.out, "9\n");

    CliArgs april{"post",  path,   "--date", "150401", "--text", "APRIL",
                  "--row", "1930", "10",     "--row",  "3010",   "10-"};
    EXPECT_EQ(RunCliCaptured(april).code, 0);
}

TEST_F(CliMoms, CorrectionsAndSieVouchersInAReportedPeriodNeedForce) {
    LedgerSettings reported;
    reported.vat_reported = {{150101, 150331}};
    ASSERT_TRUE(SaveLedgerSettings(path, reported));
    const std::string sie = dir.File("kassa.si");
    test::WriteAll(sie,
                   "#VER A 1 20150315 KASSA\r\n{\r\n#TRANS 1930 {} 10\r\n#TRANS 3010 {} "
                   "-10\r\n}\r\n");
    std::vector<CliArgs> cases = {{"korrigera", path, "1", "--date", "150320"},
                                  {"sie-import", "--append", sie, path}};
    for (CliArgs& args : cases) {
        SCOPED_TRACE(args[0]);
        const std::string before = test::ReadAll(path);
        auto refused = RunCliCaptured(args);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(
            refused.err,
            "Perioden är redan momsredovisad. Vill du bokföra ändå? Ange i så fall --force.\n");
        EXPECT_TRUE(test::ReadAll(path) == before);
        args.push_back("--force");
        auto forced = RunCliCaptured(args);
        EXPECT_EQ(forced.code, 0) << forced.err;
        EXPECT_EQ(test::ReadAll(path).size(), before.size() + 127);
    }
}

TEST_F(CliMoms, AnUnreadableCodesFileIsReportedAndStopsTheSettlement) {
    test::WriteAll(dir.File("Test.moms"), "3911 hyra\r\n");
    auto shown = RunCliCaptured(Moms({"--period", "2015-Q1"}));
    EXPECT_EQ(shown.code, 0);
    EXPECT_NE(shown.err.find("standardkoderna används"), std::string::npos) << shown.err;
    auto posted = RunCliCaptured(Moms({"--period", "2015-Q1", "--bokför"}));
    EXPECT_EQ(posted.code, 1);
    EXPECT_NE(posted.err.find("Ingen momsavräkning bokförs."), std::string::npos) << posted.err;
    EXPECT_TRUE(test::ReadAll(path) == original);
}

}  // namespace
}  // namespace mivra
