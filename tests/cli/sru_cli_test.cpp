// mivra-cli sru, and the #SRU records an SIE round trip carries: the report,
// the two files, the refusals, and that nothing is written on a refusal.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/commands.h"
#include "exchange/sru_fields.h"
#include "ledger/ledger_settings.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

// True when `part` occurs anywhere in `text`.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliSru : public ::testing::Test {
  protected:
    // Builds a ledger for 2015 whose stored closing balances come from its own vouchers, so the
    // SRU figures have known sums.
    CliSru() {
        raw.SetProperties("SMEDJAN AB", 150101, 151231);
        raw.SetChartFlag(0);
        raw.SetAccount(1920, "BANK", 0, 0);
        raw.SetAccount(2440, "LEV SKULDER", 0, 0);
        raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 0);
        raw.SetAccount(4010, "INK\xD6P", 0, 0);
        raw.SetAccount(6072, "REPRESENTATION", 0, 0);
        raw.SetAccount(2099, "\xC5RETS RES", 0, 0);
        const std::vector<test::RawVoucher> vouchers = {
            {150105, "F\xD6RS\xC4LJNING", {{1920, 10000.80}, {3010, -10000.80}}, {}},
            {150212, "INK\xD6P", {{4010, 4000}, {2440, -4000}}, {}},
            {150301, "LUNCH", {{6072, 600.40}, {1920, -600.40}}, {}},
        };
        // Sums the voucher rows per account: 1920 gets 10000.80 - 600.40 = 9400.40, 3010 gets
        // -10000.80, 4010 gets 4000, 2440 gets -4000 and 6072 gets 600.40.
        std::map<int, double> balance;
        for (const auto& v : vouchers) {
            raw.AddVoucher(v);
            for (auto [a, amount] : v.rows) balance[a] += amount;
        }
        // Stores each sum as the fourth argument. Every summed account except 1920 is renamed X;
        // 2099 is on no voucher and keeps its name.
        for (auto [a, b] : balance) raw.SetAccount(a, a == 1920 ? "BANK" : "X", 0, b);
        ledger = dir.File("Smedjan.bok");
        raw.Save(ledger);
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string ledger;
};

TEST_F(CliSru, ReportAndFilesForInk2) {
    const std::string before = test::ReadAll(ledger);
    std::string out_dir = dir.File("ut");
    std::filesystem::create_directory(out_dir);
    // The run passes a ten-digit `--orgnr`, a `--postnr` with a space and a `--postort` in UTF-8;
    // the checks below show how each is written.
    auto r = Cli({"sru", ledger, "--form", "ink2", "--orgnr", "5560360793", "--postnr", "123 45",
                  "--postort", "Östby", "--ut", out_dir});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "DEKLARATIONSUNDERLAG INK2 F\xD6R SMEDJAN AB")) << r.out;
    EXPECT_TRUE(Has(r.out, "ORGANISATIONSNUMMER 556036-0793"));
    EXPECT_TRUE(Has(r.out, "INK2R-2015P4"));
    EXPECT_TRUE(Has(r.out, "KONTON UTAN F\xC4LT"));

    // INFO.SRU holds the number as 16 followed by its ten digits, the postcode without its space,
    // and the place name as single-byte text.
    const std::string info = test::ReadAll(out_dir + "/INFO.SRU");
    EXPECT_TRUE(Has(info,
                    "#ORGNR 165560360793\r\n#NAMN SMEDJAN AB\r\n#POSTNR 12345\r\n"
                    "#POSTORT \xD6stby\r\n"))
        << info;
    // Öre are dropped, not rounded: 10000.80 gives 7410 10000, 9400.40 gives 7281 9400, and 600.40
    // gives 7513 600. 7450 is 10000.80 - 4000 - 600.40 = 5400.40, shown as 5400. 7670 adds 7653's
    // 600 to that for 6000.
    const std::string forms = test::ReadAll(out_dir + "/BLANKETTER.SRU");
    for (const char* line :
         {"#BLANKETT INK2R-2015P4\r\n", "#UPPGIFT 7011 20150101\r\n#UPPGIFT 7012 20151231\r\n",
          "#UPPGIFT 7281 9400\r\n", "#UPPGIFT 7365 4000\r\n", "#UPPGIFT 7410 10000\r\n",
          "#UPPGIFT 7511 4000\r\n", "#UPPGIFT 7513 600\r\n", "#UPPGIFT 7450 5400\r\n",
          "#BLANKETT INK2S-2015P4\r\n", "#UPPGIFT 7653 600\r\n#UPPGIFT 7670 6000\r\n",
          "#BLANKETT INK2-2015P4\r\n", "#UPPGIFT 7104 6000\r\n#BLANKETTSLUT\r\n#FIL_SLUT\r\n"}) {
        EXPECT_TRUE(Has(forms, line)) << line;
    }
    // Read-only: the ledger and its settings are as they were.
    EXPECT_TRUE(test::ReadAll(ledger) == before);
    // The typed number is not saved, unlike with sie-export: no settings file appears.
    EXPECT_FALSE(std::filesystem::exists(LedgerSettingsPath(ledger)));

    // The report to a file is the same bytes as on standard out.
    auto to_file = Cli({"sru", ledger, "--form", "INK2", "-o", dir.File("dekl.txt")});
    ASSERT_EQ(to_file.code, 0) << to_file.err;
    auto again = Cli({"sru", ledger, "--form", "INK2", "--orgnr", "556036-0793"});
    EXPECT_TRUE(test::ReadAll(dir.File("dekl.txt")) ==
                std::string(again.out).replace(again.out.find("556036-0793"), 11, "(ej angivet)"));
}

TEST_F(CliSru, RefusalsAndUsageErrorsWriteNothing) {
    std::string out_dir = dir.File("ut");
    std::filesystem::create_directory(out_dir);
    // Usage errors exit 2 and refusals exit 1. An empty message accepts any stderr, as for `-o`
    // onto the ledger and for a missing ledger. Several refusals pass `--ut` to show that no file
    // lands there.
    struct Case {
        CliArgs args;
        int code;
        const char* message;
    } const cases[] = {
        {{"sru", ledger}, 2, "Ange blanketten med --form"},
        {{"sru", ledger, "--form", "INK3"}, 2, "--form ska vara INK2 eller NE: INK3"},
        {{"sru", ledger, "--form", "NE", "--orgnr", "556036-0793"}, 2, "--orgnr gäller bara INK2"},
        {{"sru", ledger, "--form", "INK2", "--ut"}, 2, "--ut saknar värde"},
        {{"sru", ledger, "andra.bok", "--form", "INK2"}, 2, "Bara en bokföringsbok kan anges."},
        {{"sru", ledger, "--form", "INK2", "-x"}, 2, "Okänt argument: -x"},
        {{"sru", ledger, "--form", "INK2", "--ut", out_dir},
         1,
         "INK2 behöver aktiebolagets organisationsnummer"},
        {{"sru", ledger, "--form", "INK2", "--orgnr", "556036-0794"}, 1, "kontrollsiffra"},
        {{"sru", ledger, "--form", "NE", "--personnr", "191212121213"},
         1,
         "Personnumrets kontrollsiffra"},
        {{"sru", ledger, "--form", "NE", "--personnr", "191212121212", "--ut", out_dir},
         1,
         "postnummer och postort"},
        {{"sru", ledger, "--form", "NE", "--personnr", "191212121212", "--postnr", "12",
          "--postort", "X", "--ut", out_dir},
         1,
         "fem siffror"},
        {{"sru", ledger, "--form", "INK2", "--orgnr", "556036-0793", "--postnr", "12345",
          "--postort", "X", "--ut", dir.File("saknas")},
         1,
         "finns inte"},
        {{"sru", ledger, "--form", "INK2", "-o", ledger}, 1, ""},
        {{"sru", dir.File("saknas.bok"), "--form", "INK2"}, 1, ""},
    };
    for (const Case& c : cases) {
        auto r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "") << c.message;
    }
    EXPECT_TRUE(std::filesystem::is_empty(out_dir));

    // The company form decides which return the ledger can give.
    LedgerSettings settings;
    settings.company_form = CompanyForm::Aktiebolag;
    ASSERT_TRUE(SaveLedgerSettings(ledger, settings));
    auto ne = Cli({"sru", ledger, "--form", "NE"});
    EXPECT_EQ(ne.code, 1);
    EXPECT_TRUE(Has(ne.err, "som lämnar INK2, inte NE")) << ne.err;
    settings.company_form = CompanyForm::Forening;
    ASSERT_TRUE(SaveLedgerSettings(ledger, settings));
    EXPECT_TRUE(Has(Cli({"sru", ledger, "--form", "INK2"}).err, "ideell förening"));

    // A .sru file that cannot be read never makes files for filing.
    settings.company_form = CompanyForm::Aktiebolag;
    ASSERT_TRUE(SaveLedgerSettings(ledger, settings));
    // The SRU settings reader rejects this line. The error names row 1, and the folder stays empty
    // even though every argument is valid.
    test::WriteAll(SruSettingsPath(ledger), "1920 nonsens\r\n");
    auto bad = Cli({"sru", ledger, "--form", "INK2", "--orgnr", "556036-0793", "--postnr", "12345",
                    "--postort", "X", "--ut", out_dir});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(Has(bad.err, "Rad 1")) << bad.err;
    EXPECT_TRUE(std::filesystem::is_empty(out_dir));
}

TEST_F(CliSru, SieRoundTripKeepsEverySruRecord) {
    SruSettings own;
    // These are own fields for two accounts; the other accounts get the fields the export writes
    // by default.
    own.account_fields = {{1920, 7271}, {4010, 7512}};
    ASSERT_TRUE(SaveSruSettings(ledger, own));
    std::string sie = dir.File("Smedjan.se");
    ASSERT_EQ(Cli({"sie-export", ledger, "-o", sie}).code, 0);
    const std::string exported = test::ReadAll(sie);
    // The export writes `#SRU` lines for all six accounts in number order, the own fields among
    // the defaults.
    EXPECT_TRUE(Has(exported,
                    "#SRU 1920 7271\r\n#SRU 2099 7302\r\n#SRU 2440 7365\r\n"
                    "#SRU 3010 7410\r\n#SRU 4010 7512\r\n#SRU 6072 7513\r\n"))
        << exported;

    std::string copy = dir.File("Kopia.bok");
    auto imported = Cli({"sie-import", sie, copy});
    ASSERT_EQ(imported.code, 0) << imported.err;
    // Only the two own fields are stored for the copy, not the defaults the file also listed.
    EXPECT_EQ(LoadSruSettings(copy).settings, own);
    // Collects every `#SRU` line with its line end, in file order.
    auto lines = [](const std::string& bytes) {
        std::string out;
        for (std::size_t at = bytes.find("#SRU"); at != std::string::npos;
             at = bytes.find("#SRU", at + 1))
            out += bytes.substr(at, bytes.find('\n', at) - at + 1);
        return out;
    };
    EXPECT_EQ(lines(Cli({"sie-export", copy}).out), lines(exported));
}

}  // namespace
}  // namespace mivra
