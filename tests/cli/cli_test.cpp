/*
 * These tests run the command line in-process through RunCliCaptured and check its exit code,
 * standard output and standard error. They cover creating a ledger with ny, checking and repairing
 * with kontroll, the message for a missing ledger, usage and unknown commands, and the Swedish
 * command names with their English aliases. In these tests, 2 marks a bad argument or a file that
 * cannot be read as a ledger, and 1 marks a refusal or a finding about a ledger that was read.
 * Each test makes its own temporary directory, so no state is shared between them.
 */
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "ledger/ledger_settings.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

TEST(CliNew, CreatesALedgerAndRefusesAnExistingFile) {
    test::TempDir dir;
    std::string path = dir.File("Ny bok åäö.bok");
    // --year 2016 gives the fiscal year 160101–161231. The förening chart gives EU-BAS and is also
    // saved as the company form in the ledger settings.
    auto r = Cli({"ny", path, "--year", "2016", "--kontoplan", "förening"});
    ASSERT_EQ(r.code, 0) << r.err;
    // A new ledger file always has exactly this size.
    EXPECT_EQ(test::ReadAll(path).size(), 290000u);
    auto check = Cli({"kontroll", path});
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_NE(check.out.find("Räkenskapsår: 160101 - 161231"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Kontoplan: EU-BAS"), std::string::npos);
    auto list = Cli({"rapport", "kontolista", path, "--utf8"});
    // --utf8 prints account names in UTF-8. The EU-BAS chart includes 2069 and leaves out 2081.
    EXPECT_NE(list.out.find("2069 ÅRETS RESULTA"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("2081"), std::string::npos);
    auto settings = LoadLedgerSettings(path);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->company_form, CompanyForm::Forening);
    // An unknown chart is an argument error and must not leave a half-made file behind.
    auto unknown_form = Cli({"ny", dir.File("y.bok"), "--kontoplan", "hb"});
    EXPECT_EQ(unknown_form.code, 2);
    EXPECT_NE(unknown_form.err.find("Okänd kontoplan: hb"), std::string::npos);
    EXPECT_FALSE(FileExists(dir.File("y.bok")));

    auto again = Cli({"ny", path});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("finns redan"), std::string::npos);
    // A two-digit year such as 15 is rejected as an argument error.
    EXPECT_EQ(Cli({"new", dir.File("x.bok"), "--year", "15"}).code, 2);
}

TEST(CliCheck, ReportsRepairsWithoutWritingUnlessAsked) {
    test::TempDir dir;
    std::string path = dir.File("a.bok");
    test::RawLedger raw;
    // The stored balance of 1920 is −100 while its voucher debits +100, so kontroll has exactly
    // one repair to report.
    raw.SetAccount(1920, "BANK", 0, -100);
    raw.SetAccount(3000, "INT\xC4KTER", 0, -100);
    raw.AddVoucher({150105, "S", {{1920, 100}, {3000, -100}}, {}});
    raw.Save(path);

    auto r = Cli({"check", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Konto 1920: saldo -100,00 behöver rättas till 100,00."),
              std::string::npos)
        << r.out;
    // After the one voucher, the next voucher number is given as 2.
    EXPECT_NE(r.out.find("Nästa verifikationsnummer: 2"), std::string::npos);
    EXPECT_TRUE(test::ReadAll(path) == raw.bytes());

    // With --repair the run still exits 1, since it found repairs, but this time it writes them,
    // so the next check is clean and exits 0.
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
    // A ledger cut off at 100 000 bytes, like text or a missing file, cannot be read and exits 2.
    test::WriteAll(dir.File("kort.bok"), raw.bytes().substr(0, 100000));
    EXPECT_EQ(Cli({"check", dir.File("kort.bok")}).code, 2);
    // A full ledger followed by 900 zero bytes is still readable. It is reported as not finished
    // writing and exits 1.
    test::WriteAll(dir.File("trasig.bok"), raw.bytes() + std::string(900, '\0'));
    auto torn = Cli({"check", dir.File("trasig.bok")});
    EXPECT_EQ(torn.code, 1);
    EXPECT_NE(torn.out.find("skrevs inte klart"), std::string::npos);
}

// A ledger that is not there is named as missing by every command that reads
// one, not taken for a file that cannot be read or written.
TEST(Cli, AMissingLedgerIsSaidToBeMissing) {
    test::TempDir dir;
    const std::string missing = dir.File("saknas.bok");
    const CliArgs cases[] = {
        {"rapport", "saldolista", missing},
        {"sie-export", missing},
        {"kontroll", missing},
        {"visa", missing, "1"},
    };
    for (const CliArgs& args : cases) {
        auto r = Cli(args);
        // The exit code is only required to be non-zero, because the commands differ, but every
        // one of them prints the same message.
        EXPECT_NE(r.code, 0) << args[0];
        EXPECT_EQ(r.err, "Bokf\xC3\xB6ringsboken finns inte: " + missing + "\n") << args[0];
        EXPECT_FALSE(FileExists(missing)) << args[0];
    }
}

TEST(Cli, UsageAndUnknownCommands) {
    // No arguments at all is a usage error, while help succeeds.
    EXPECT_EQ(Cli({}).code, 2);
    EXPECT_EQ(Cli({"--hjälp"}).code, 0);
    auto unknown = Cli({"radera"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("Okänt kommando: radera"), std::string::npos);
}

// --hjälp (and the manual page made from it) lists every command by its
// Swedish name; the English names of earlier versions still run the same
// command, so existing scripts keep working.
TEST(Cli, SwedishCommandNamesWithTheEnglishOnesAsAliases) {
    // Each command is expected at the start of an indented help line, with the ledger argument
    // after it.
    std::string help = Cli({"--hjälp"}).out;
    for (const char* listed :
         {"\n  ny BOK", "\n  kontroll BOK", "\n  rapport SLAG BOK", "\n  bokför BOK",
          "\n  visa BOK", "\n  sök BOK", "\n  korrigera BOK", "\n  moms BOK", "\n  bokslut BOK"})
        EXPECT_NE(help.find(listed), std::string::npos) << listed;
    for (const char* english : {"\n  new ", "\n  check ", "\n  report ", "\n  post "})
        EXPECT_EQ(help.find(english), std::string::npos) << english;

    test::TempDir dir;
    std::string path = dir.File("a.bok");
    ASSERT_EQ(Cli({"new", path, "--year", "2015", "--kontoplan", "ab"}).code, 0);
    // These are the posting arguments without the command word, so both command names can be
    // placed in front of them.
    const CliArgs post{path,   "--date", "150105", "--text", "S",   "--row",
                       "1930", "100",    "--row",  "3004",   "100-"};
    struct Pair {
        std::string swedish, english;
        CliArgs args;
    };
    const Pair pairs[] = {{"kontroll", "check", {path}},
                          {"rapport", "report", {"saldolista", path}},
                          {"bokför", "post", post}};
    for (const Pair& pair : pairs) {
        CliArgs swedish{pair.swedish}, english{pair.english};
        swedish.insert(swedish.end(), pair.args.begin(), pair.args.end());
        english.insert(english.end(), pair.args.begin(), pair.args.end());
        auto a = Cli(swedish);
        auto b = Cli(english);
        EXPECT_EQ(a.code, 0) << pair.swedish << a.err;
        EXPECT_EQ(b.code, a.code) << pair.english << b.err;
        // The two postings print different voucher numbers, so only their exit codes are compared.
        if (pair.swedish != "bokför") {
            EXPECT_EQ(b.out, a.out) << pair.english;
        }
    }
    // Both postings went in: voucher 1 by its Swedish name, 2 by the alias.
    EXPECT_NE(Cli({"visa", path, "2"}).out.find("S"), std::string::npos);
    // Viewing voucher 3 exits 1, which shows that exactly two vouchers were posted.
    EXPECT_EQ(Cli({"visa", path, "3"}).code, 1);
}

}  // namespace
}  // namespace mivra
