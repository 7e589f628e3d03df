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

using test::CliRun;
using test::RunCliCaptured;

// The boxes of an upload file, "Element=amount" in the file's order.
std::vector<std::string> Boxes(const std::string& eskd) {
    // Scanning starts after the closing Period tag, so only the elements that follow it become
    // boxes, and each box must sit on its own line indented by four spaces. For example, "
    // <MomsBetala>262</MomsBetala>" yields "MomsBetala=262". A file without "</Period>" gives an
    // empty list. The name is read from just past the indent up to '>', the value from '>' up to
    // the next "</", and the search resumes at the next newline.
    std::vector<std::string> boxes;
    std::size_t at = eskd.find("</Period>");
    while (at != std::string::npos) {
        std::size_t open = eskd.find("    <", at);
        if (open == std::string::npos) break;
        std::size_t close = eskd.find('>', open);
        std::size_t end = eskd.find("</", close);
        boxes.push_back(eskd.substr(open + 5, close - open - 5) + "=" +
                        eskd.substr(close + 1, end - close - 1));
        at = eskd.find('\n', end);
    }
    return boxes;
}

// Reads a reference file byte for byte from the directory named by MIVRA_VAT_GOLDEN_DIR.
std::string Golden(const std::string& name) {
    return test::ReadAll(std::string(MIVRA_VAT_GOLDEN_DIR) + "/" + name);
}

// Each test gets a fresh temporary directory holding Test.bok saved from SmallVatLedger. The bytes
// as first saved are kept in original, so a test can prove that a command left the ledger
// untouched.
class CliMoms : public ::testing::Test {
  protected:
    CliMoms() {
        path = dir.File("Test.bok");
        test::SmallVatLedger().Save(path);
        original = test::ReadAll(path);
    }
    // Builds "moms <ledger>" followed by the given arguments, without running anything.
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
    // The number is given without a hyphen here; the captured report must match the reference file
    // exactly.
    auto shown = RunCliCaptured(Moms({"--period", "2015-Q1", "--orgnr", "5560360793"}));
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_TRUE(shown.out == Golden("Momsdeklaration.txt"));
    EXPECT_EQ(shown.err, "");
    // A person at a terminal reads the same report in UTF-8.
    auto on_terminal =
        test::RunCliOnTerminal(Moms({"--period", "2015-Q1", "--orgnr", "5560360793"}));
    // Captured output is compared with the raw Windows-1252 reference, while terminal output is
    // compared with its UTF-8 conversion.
    EXPECT_EQ(on_terminal.out, Utf8FromCp1252(Golden("Momsdeklaration.txt")));

    const std::string report = dir.File("rapport.txt");
    const std::string eskd = dir.File("moms_201503.eskd");
    // With -o and --eskd, both results go to files and nothing is written to stdout. The
    // hyphenated form of the number produces the same upload file as the plain form.
    auto written = RunCliCaptured(
        Moms({"--period", "2015-Q1", "--orgnr", "556036-0793", "-o", report, "--eskd", eskd}));
    ASSERT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_TRUE(test::ReadAll(report) == Golden("Momsdeklaration.txt"));
    EXPECT_TRUE(test::ReadAll(eskd) == Golden("moms_201503.eskd"));
    // Reporting alone never changes the ledger file.
    EXPECT_TRUE(test::ReadAll(path) == original);
    // The number given is remembered for the ledger without any settlement.
    EXPECT_EQ(LoadLedgerSettings(path)->org_nr, "556036-0793");
    // This run has no --orgnr, yet the upload file still matches. The number must therefore come
    // from the settings saved by the previous run.
    auto remembered = RunCliCaptured(Moms({"--period", "2015-Q1", "--eskd", eskd}));
    ASSERT_EQ(remembered.code, 0) << remembered.err;
    EXPECT_TRUE(test::ReadAll(eskd) == Golden("moms_201503.eskd"));
}

TEST_F(CliMoms, UsageErrorsExitTwoAndRefusalsOneWritingNothing) {
    const std::string out = dir.File("ut.txt");
    // Exit code 2 marks argument errors found while parsing. Exit code 1 marks refusals after the
    // arguments were accepted. err_part only has to appear somewhere in stderr.
    struct Case {
        std::vector<std::string> rest;
        int code;
        const char* err_part;
    } const cases[] = {
        {{}, 2, "Ange perioden"},
        {{"--period", "2015-13"}, 2, "ÅÅÅÅ-MM"},
        {{"--period", "2015-01", "--hej"}, 2, "Okänt argument: --hej"},
        {{"--period", "2015-01", "andra.bok"}, 2, "Bara en bokföringsbok kan anges."},
        {{"--period", "2015-01", "--force"}, 2, "--force gäller bara"},
        {{"--period", "2015-01", "--orgnr"}, 2, "--orgnr saknar värde"},
        {{"--period", "2016-01", "-o", out}, 1, "ligger utanför räkenskapsåret"},
        {{"--period", "2015-01", "--orgnr", "556036-0794", "-o", out}, 1, "kontrollsiffra"},
        {{"--period", "2015-01", "--eskd", out}, 1, "behöver organisationsnumret"},
        {{"--period", "2015-01", "-o", out, "--eskd", path, "--orgnr", "5560360793"},
         1,
         "är en bokföringsbok"},
    };
    // Every case must leave no trace: nothing on stdout, no -o file, no ledger settings file and
    // unchanged ledger bytes. The settings check matters for the cases that give a valid --orgnr
    // but are refused for another reason.
    for (const Case& c : cases) {
        CliArgs args{"moms", path};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        auto r = RunCliCaptured(args);
        EXPECT_EQ(r.code, c.code) << c.err_part;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.err_part;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err_part;
        EXPECT_FALSE(std::filesystem::exists(LedgerSettingsPath(path))) << c.err_part;
        EXPECT_TRUE(test::ReadAll(path) == original) << c.err_part;
    }
    // A ledger path that does not exist is a refusal with exit code 1.
    auto missing = RunCliCaptured({"moms", dir.File("saknas.bok"), "--period", "år"});
    EXPECT_EQ(missing.code, 1);
}

TEST_F(CliMoms, BokforPostsTheSettlementOnceAndPostGuardsThePeriod) {
    // --bokför posts the settlement as a new voucher and reports its number on stderr. The -o
    // report keeps stdout free.
    auto settled = RunCliCaptured(Moms(
        {"--period", "2015-Q1", "--orgnr", "556036-0793", "-o", dir.File("r.txt"), "--bokför"}));
    ASSERT_EQ(settled.code, 0) << settled.err;
    EXPECT_EQ(settled.err, "Momsavräkningen är bokförd som verifikation 8.\n");
    auto settings = LoadLedgerSettings(path);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->org_nr, "556036-0793");
    // The reported range is stored as a pair of YYMMDD dates covering the whole quarter, 150101 to
    // 150331.
    EXPECT_EQ(settings->vat_reported, (std::vector<std::pair<int, int>>{{150101, 150331}}));

    const std::string after = test::ReadAll(path);
    // March lies inside the reported quarter, so a second settlement is refused. The message
    // points to --force, and the ledger keeps the bytes it had after the first settlement.
    auto again = RunCliCaptured(Moms({"--period", "2015-03", "--bokför"}));
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err,
              "Perioden är redan momsredovisad. Vill du bokföra ändå? Ange i så fall --force.\n");
    EXPECT_TRUE(test::ReadAll(path) == after);

    // An ordinary post dated the quarter's last day hits the same guard and gets the same message
    // as the repeated settlement.
    CliArgs late{"post",  path,   "--date", "150331", "--text", "SEN",
                 "--row", "1930", "10",     "--row",  "3010",   "10-"};
    auto refused = RunCliCaptured(late);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, again.err);
    EXPECT_TRUE(test::ReadAll(path) == after);
    // The same arguments plus --force post the voucher, and the next voucher number is printed.
    late.push_back("--force");
    auto forced = RunCliCaptured(late);
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_EQ(forced.out, "9\n");

    // April 1 falls after the reported range, so no --force is needed.
    CliArgs april{"post",  path,   "--date", "150401", "--text", "APRIL",
                  "--row", "1930", "10",     "--row",  "3010",   "10-"};
    EXPECT_EQ(RunCliCaptured(april).code, 0);
}

// A settlement of 120 000 000 and its correction: each row under 100 million.
TEST(CliMomsLarge, SettlementAndItsCorrectionSpreadAmountsOverRows) {
    test::TempDir dir;
    const std::string path = dir.File("Stor.bok");
    // The output VAT on 2610 totals 15 + 65 + 40 = 120 million. Each voucher stays under 100
    // million per row by splitting the bank side across 75 million and two amounts of 99 999
    // 999.99.
    test::VatLedger(
        {{1930, "BANK"}, {2610, "UTG MOMS 25"}, {3010, "F\xD6RS\xC4LJNING"}},
        {{150110, "T", {{1930, 75000000}, {3010, -60000000}, {2610, -15000000}}, {}},
         {150120, "T", {{1930, 99999999.99}, {3010, -34999999.99}, {2610, -65000000}}, {}},
         {150130, "T", {{1930, 99999999.99}, {3010, -59999999.99}, {2610, -40000000}}, {}}})
        .Save(path);
    // The settlement becomes voucher 4, after the three sales.
    auto settled = RunCliCaptured({"moms", path, "--period", "2015-01", "--bokför"});
    ASSERT_EQ(settled.code, 0) << settled.err;
    EXPECT_EQ(settled.err, "Momsavräkningen är bokförd som verifikation 4.\n");
    // The correction is dated inside the now-reported January, so it needs --force; it becomes
    // voucher 5.
    auto corrected = RunCliCaptured({"korrigera", path, "4", "--date", "150131", "--force"});
    ASSERT_EQ(corrected.code, 0) << corrected.err;
    auto shown = RunCliCaptured({"visa", path, "5"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    // 99 999 999,99 + 20 000 000,01 = 120 000 000,00, so the split must appear in the correction
    // with both signs. Amounts are printed with a decimal comma and a trailing sign.
    for (const char* amount : {"99999999,99-", "20000000,01-", "99999999,99+", "20000000,01+"})
        EXPECT_NE(shown.out.find(amount), std::string::npos) << amount << "\n" << shown.out;
}

TEST_F(CliMoms, CorrectionsAndSieVouchersInAReportedPeriodNeedForce) {
    // January to March is marked as reported directly in the settings, without any settlement
    // voucher.
    LedgerSettings reported;
    reported.vat_reported = {{150101, 150331}};
    ASSERT_TRUE(SaveLedgerSettings(path, reported));
    const std::string sie = dir.File("kassa.si");
    // A single SIE voucher dated inside the reported quarter, with two balanced rows and CRLF line
    // ends.
    test::WriteAll(sie,
                   "#VER A 1 20150315 KASSA\r\n{\r\n#TRANS 1930 {} 10\r\n#TRANS 3010 {} "
                   "-10\r\n}\r\n");
    std::vector<CliArgs> cases = {{"korrigera", path, "1", "--date", "150320"},
                                  {"sie-import", "--append", sie, path}};
    // The loop variable is a non-const reference because --force is appended to each case's own
    // arguments for the second run.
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
        // A forced correction and a forced SIE append each grow the ledger file by the same 127
        // bytes.
        EXPECT_EQ(test::ReadAll(path).size(), before.size() + 127);
    }
}

TEST_F(CliMoms, AnUnreadableCodesFileIsReportedAndStopsTheSettlement) {
    // The codes file sits next to Test.bok and holds a line the parser cannot use.
    test::WriteAll(dir.File("Test.moms"), "3911 hyra\r\n");
    // Showing the return still succeeds, with a warning on stderr that the standard codes are
    // used.
    auto shown = RunCliCaptured(Moms({"--period", "2015-Q1"}));
    EXPECT_EQ(shown.code, 0);
    EXPECT_NE(shown.err.find("standardkoderna används"), std::string::npos) << shown.err;
    // Posting a settlement with the same unusable codes file is refused, and the ledger stays as
    // first saved.
    auto posted = RunCliCaptured(Moms({"--period", "2015-Q1", "--bokför"}));
    EXPECT_EQ(posted.code, 1);
    EXPECT_NE(posted.err.find("Ingen momsavräkning bokförs."), std::string::npos) << posted.err;
    EXPECT_TRUE(test::ReadAll(path) == original);
}

TEST_F(CliMoms, CorrectedSettlementsStayOutOfTheReturnAndHandTypedOnesStayIn) {
    const std::string eskd = dir.File("moms.eskd");
    // Runs moms for one period and parses the upload file. Every call overwrites the same eskd
    // path, so the result always reflects the latest run.
    auto boxes = [&](const char* period) {
        auto r =
            RunCliCaptured(Moms({"--period", period, "--orgnr", "5560360793", "--eskd", eskd}));
        EXPECT_EQ(r.code, 0) << r.err;
        return Boxes(test::ReadAll(eskd));
    };
    const char* months[] = {"2015-01", "2015-02", "2015-03"};
    std::map<std::string, std::vector<std::string>> before;
    // The boxes of each month are recorded before any settlement exists, as the baseline the later
    // checks compare against.
    for (const char* month : months) before[month] = boxes(month);
    // MomsBetala is the sum of the two output VAT boxes: 250 + 12 = 262.
    ASSERT_EQ(before["2015-01"], (std::vector<std::string>{"ForsMomsEjAnnan=1100", "MomsUtgHog=250",
                                                           "MomsUtgMedel=12", "MomsBetala=262"}));

    // January's settlement corrected in January, February's in March.
    const CliArgs steps[] = {
        Moms({"--period", "2015-01", "--bokför"}),
        {"korrigera", path, "8", "--date", "150131", "--force"},
        Moms({"--period", "2015-02", "--bokför"}),
        {"korrigera", path, "10", "--date", "150315"},
    };
    // The settlements become vouchers 8 and 10, and the corrections 9 and 11. The January
    // correction needs --force because January is reported by then; the February correction, dated
    // in March, does not.
    for (const CliArgs& step : steps) {
        auto r = RunCliCaptured(step);
        ASSERT_EQ(r.code, 0) << step[0] << ": " << r.err;
    }
    // The settings record keeps the first period's start date together with the settlement voucher
    // numbers 8 and 10.
    EXPECT_EQ(LoadLedgerSettings(path)->vat_settlements, (VatSettlementRecord{150101, {8, 10}}));
    // Neither the settlements nor their corrections may change any month's boxes.
    for (const char* month : months) EXPECT_EQ(boxes(month), before[month]) << month;
    std::string report = RunCliCaptured(Moms({"--period", "2015-03"})).out;
    EXPECT_NE(report.find("Korrigeringen ver. 11 av momsavr\xE4kningen ver. 10"), std::string::npos)
        << report;

    // A sale typed with the settlement's words is a sale.
    auto typed =
        RunCliCaptured({"post", path, "--date", "150331", "--text", "MOMSAVRÄKNING 1503-1503",
                        "--row", "1930", "125", "--row", "3010", "100-", "--row", "2610", "25-"});
    ASSERT_EQ(typed.code, 0) << typed.err;
    // MomsBetala is MomsUtgHog minus MomsIngAvdr: 25 - 100 = -75.
    EXPECT_EQ(boxes("2015-03"), (std::vector<std::string>{"ForsMomsEjAnnan=100", "MomsUtgHog=25",
                                                          "MomsIngAvdr=100", "MomsBetala=-75"}));
}

TEST(CliMomsBoxes, ReverseChargeAndMiddlemanPurchasesReachTheirBoxes) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> rows;  // balanced on 1930
        const char* codes;                         // the .moms file, if any
        std::vector<std::string> boxes;
    } const cases[] = {
        {"domestic reverse charge at 25 %",
         {{4425, 10000}, {2647, 2500}, {2617, -2500}},
         nullptr,
         {"InkopTjanstSverige=10000", "MomsInkopUtgHog=2500", "MomsIngAvdr=2500", "MomsBetala=0"}},
        {"at 12 and 6 %",
         {{4416, 1000}, {4427, 1000}, {2647, 180}, {2627, -120}, {2637, -60}},
         nullptr,
         {"InkopVaruSverige=1000", "InkopTjanstSverige=1000", "MomsInkopUtgMedel=120",
          "MomsInkopUtgLag=60", "MomsIngAvdr=180", "MomsBetala=0"}},
        {"a middleman's purchase in a triangular trade",
         {{4010, 10000}},
         "4010 37\r\n",
         {"InkopVaruMellan3p=10000", "MomsBetala=0"}},
    };
    // Each case builds its own ledger in its own directory, so codes files and upload files never
    // carry over between cases.
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = dir.File("Test.bok");
        std::vector<std::pair<int, double>> rows = c.rows;
        std::vector<test::VatAccount> accounts{{1930, "BANK"}};
        double sum = 0;
        // Every case account is added to the chart under a placeholder name, and the rows are
        // summed for the balancing row.
        for (auto [account, amount] : c.rows) {
            accounts.push_back({account, "KONTO"});
            sum += amount;
        }
        // The 1930 row balances the voucher. For example, 10000 + 2500 - 2500 = 10000 gives a 1930
        // row of -10000.
        rows.emplace_back(1930, -sum);
        test::VatLedger(accounts, {{150210, "INK\xD6P", rows, {}}}).Save(path);
        // The codes file maps account 4010 to code 37. The expected boxes show that this code
        // reaches InkopVaruMellan3p.
        if (c.codes) test::WriteAll(VatCodesPath(path), c.codes);
        const std::string eskd = dir.File("moms.eskd");
        auto r = RunCliCaptured(
            {"moms", path, "--period", "2015-02", "--orgnr", "5560360793", "--eskd", eskd});
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
        EXPECT_EQ(Boxes(test::ReadAll(eskd)), c.boxes) << c.what;
    }
}

// A May-April company: April 2015 in last year's ledger, May and June in this one.
class CliMomsBrokenYear : public ::testing::Test {
  protected:
    // The previous year runs from 140501 to 150430 and holds April's sale. The current year runs
    // from 150501 to 160430 and holds May's sale and June's purchase, so the second quarter of
    // 2015 needs both ledgers.
    CliMomsBrokenYear() {
        const std::vector<test::VatAccount> chart{{1930, "BANK"},     {2610, "UTG MOMS"},
                                                  {2640, "ING MOMS"}, {2650, "MOMSREDOVISN"},
                                                  {3010, "F\xD6RS"},  {4010, "INK"}};
        auto earlier = test::VatLedger(
            chart, {{150410, "APRIL", {{1930, 1250}, {3010, -1000}, {2610, -250}}, {}}});
        earlier.SetProperties("Testfirman AB", 140501, 150430);
        earlier.Save(last_year);
        auto current = test::VatLedger(
            chart, {{150520, "MAJ", {{1930, 2500}, {3010, -2000}, {2610, -500}}, {}},
                    {150615, "JUNI", {{4010, 400}, {2640, 100}, {1930, -500}}, {}}});
        current.SetProperties("Testfirman AB", 150501, 160430);
        current.Save(path);
    }
    // Always asks for 2015-Q2 and runs the command immediately, returning its result.
    CliRun Moms(const std::string& ledger, std::initializer_list<std::string> rest) {
        CliArgs args{"moms", ledger, "--period", "2015-Q2"};
        args.insert(args.end(), rest);
        return RunCliCaptured(args);
    }
    // Members are initialised in declaration order. dir must stay declared first, because the path
    // members call dir.File.
    test::TempDir dir;
    std::string path = dir.File("Bok 2015.bok");
    std::string last_year = dir.File("Bok 2014.bok");
    std::string eskd = dir.File("moms_201506.eskd");
};

TEST_F(CliMomsBrokenYear, TheQuarterTakesItsMonthsFromBothLedgers) {
    // Sales 1000 + 2000 = 3000, output VAT 250 + 500 = 750, input VAT 100, and 750 - 100 = 650 to
    // pay.
    const std::vector<std::string> quarter{"ForsMomsEjAnnan=3000", "MomsUtgHog=750",
                                           "MomsIngAvdr=100", "MomsBetala=650"};
    // Either ledger can be the main one with the other given by --med, and both orders give the
    // same boxes.
    for (const auto& [ledger, other] : {std::pair{path, last_year}, std::pair{last_year, path}}) {
        auto r = Moms(ledger, {"--med", other, "--orgnr", "5560360793", "--eskd", eskd});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Boxes(test::ReadAll(eskd)), quarter) << ledger;
    }

    // The settlement is dated the quarter's last day, so it goes in this year's ledger.
    const std::string before = test::ReadAll(last_year);
    // Posting from last year's ledger is refused with a message pointing to the other ledger, and
    // that ledger's bytes stay as they were.
    auto wrong_year = Moms(last_year, {"--med", path, "--bokför"});
    EXPECT_EQ(wrong_year.code, 1);
    EXPECT_NE(wrong_year.err.find("Bokför den där"), std::string::npos) << wrong_year.err;
    EXPECT_TRUE(test::ReadAll(last_year) == before);
    // The settlement goes into this year's ledger as voucher 3, after its two vouchers.
    auto settled = Moms(path, {"--med", last_year, "-o", dir.File("r.txt"), "--bokför"});
    ASSERT_EQ(settled.code, 0) << settled.err;
    EXPECT_EQ(settled.err, "Momsavräkningen är bokförd som verifikation 3.\n");
    // The reported range covers the whole quarter, including April, which lies in the other
    // ledger.
    EXPECT_EQ(LoadLedgerSettings(path)->vat_reported,
              (std::vector<std::pair<int, int>>{{150401, 150630}}));
    // Once posted, the settlement must not change the quarter's boxes.
    auto again = Moms(path, {"--med", last_year, "--orgnr", "5560360793", "--eskd", eskd});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(Boxes(test::ReadAll(eskd)), quarter);
}

TEST_F(CliMomsBrokenYear, WithoutTheOtherYearOrWithTheWrongOneTheQuarterIsRefused) {
    const std::string elsewhere = dir.File("Annan.bok");
    test::SmallVatLedger().Save(elsewhere);
    // Every case here is a refusal with exit code 1, and err_part only has to appear in stderr.
    const struct {
        std::vector<std::string> rest;
        const char* err_part;
    } cases[] = {
        {{}, "--med FIL"},
        {{"--med", elsewhere}, "ligger inte direkt före eller efter"},
        {{"--med", dir.File("saknas.bok")}, "saknas.bok"},
        {{"--med", last_year, "--orgnr", "5560360793", "--eskd", last_year}, "är en bokföringsbok"},
    };
    // None of the cases may change last year's ledger, including the one that names it as the
    // upload file.
    const std::string before = test::ReadAll(last_year);
    for (const auto& c : cases) {
        CliArgs args{"moms", path, "--period", "2015-Q2"};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        auto r = RunCliCaptured(args);
        EXPECT_EQ(r.code, 1) << c.err_part;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.err_part;
    }
    EXPECT_TRUE(test::ReadAll(last_year) == before);
}

}  // namespace
}  // namespace mivra
