#include <gtest/gtest.h>

#include "cli/commands.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

TEST(CliNew, CreatesALedgerAndRefusesAnExistingFile) {
    test::TempDir dir;
    std::string path = dir.File("Ny bok åäö.bok");
    auto r = Cli({"new", path, "--year", "2016", "--starter-chart"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::ReadAll(path).size(), 290000u);
    auto check = Cli({"check", path});
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_NE(check.out.find("Räkenskapsår: 160101 - 161231"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Företag: GÅRDSBUTIKERNAS FÖRENING"), std::string::npos);
    EXPECT_NE(check.out.find("Kontoplan: EU-BAS"), std::string::npos);

    auto again = Cli({"new", path});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("finns redan"), std::string::npos);
    EXPECT_EQ(Cli({"new", dir.File("x.bok"), "--year", "15"}).code, 2);
}

TEST(CliCheck, ReportsRepairsWithoutWritingUnlessAsked) {
    test::TempDir dir;
    std::string path = dir.File("a.bok");
    test::RawLedger raw;
    raw.SetAccount(1920, "BANK", 0, -100);
    raw.SetAccount(3000, "INT\xC4KTER", 0, -100);
    raw.AddVoucher({150105, "S", {{1920, 100}, {3000, -100}}, {}});
    raw.Save(path);

    auto r = Cli({"check", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Konto 1920: saldo -100,00 behöver rättas till 100,00."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Nästa verifikationsnummer: 2"), std::string::npos);
    EXPECT_TRUE(test::ReadAll(path) == raw.bytes());

    EXPECT_EQ(Cli({"check", path, "--repair"}).code, 1);
    auto after = Cli({"check", path});
    EXPECT_EQ(after.code, 0);
    EXPECT_NE(after.out.find("Inga rättelser behövs."), std::string::npos);
}

TEST(CliCheck, DamagedFilesExitTwoOrOne) {
    test::TempDir dir;
    test::WriteAll(dir.File("text.bok"), "hej");
    EXPECT_EQ(Cli({"check", dir.File("text.bok")}).code, 2);
    EXPECT_EQ(Cli({"check", dir.File("saknas.bok")}).code, 2);
    test::RawLedger raw;
    test::WriteAll(dir.File("kort.bok"), raw.bytes().substr(0, 100000));
    EXPECT_EQ(Cli({"check", dir.File("kort.bok")}).code, 2);
    test::WriteAll(dir.File("trasig.bok"), raw.bytes() + std::string(900, '\0'));
    auto torn = Cli({"check", dir.File("trasig.bok")});
    EXPECT_EQ(torn.code, 1);
    EXPECT_NE(torn.out.find("skrevs inte klart"), std::string::npos);
}

TEST(Cli, UsageAndUnknownCommands) {
    EXPECT_EQ(Cli({}).code, 2);
    EXPECT_EQ(Cli({"--hjälp"}).code, 0);
    EXPECT_EQ(Cli({"radera"}).code, 2);
}

}  // namespace
}  // namespace mivra
