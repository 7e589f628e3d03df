// mivra-cli sie-export and sie-import: the round trip through an SIE file,
// the exit codes and what is left on disk after a refusal.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/commands.h"
#include "ledger/ledger_settings.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Runs the whole CLI with arguments from the command name on.
test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

class CliSie : public ::testing::Test {
  protected:
    // Builds a ledger with edge values for the round trip. Its opening balances use half kronor
    // yet sum to zero (2000 + 8000.5 - 10000.5). Its names hold double quotes and bytes above
    // 0x7F. It has a voucher with empty text, a row of 0.05, and a file name with a space.
    CliSie() {
        raw.SetAccount(1910, "KASSA", 2000, 0);
        raw.SetAccount(1920, "BANK", 8000.5, 0);
        raw.SetAccount(2010, "EGET KAPITAL", -10000.5, 0);
        raw.SetAccount(2610,
                       "UTG\xC5"
                       "ENDE MOMS",
                       0, 0);
        raw.SetAccount(2640,
                       "ING\xC5"
                       "ENDE MOMS",
                       0, 0);
        raw.SetAccount(3000, "F\xD6RS\xC4LJNING", 0, 0);
        raw.SetAccount(4000, "INK\xD6P", 0, 0);
        raw.SetAccount(6900, "\xD6VRIGT \"X\"", 0, 0);
        raw.SetAccount(8999, "\xC5RETS RES", 0, 0);
        raw.AddVoucher(
            {150105, "KONTANT F\xD6RS\xC4LJNING", {{1910, 1250}, {3000, -1000}, {2610, -250}}, {}});
        raw.AddVoucher(
            {150212, "INK\xD6P \"VAROR\"", {{4000, 400}, {2640, 100}, {1920, -500}}, {0, 3, 9}});
        raw.AddVoucher({150301, "", {{6900, 0.05}, {1910, -0.05}}, {}});
        raw.AddVoucher({151231, "BOKSLUT", {{8999, 849.95}, {2010, -849.95}}, {}});
        ledger = dir.File("Bok 2015.bok");
        raw.Save(ledger);
    }

    test::TempDir dir;
    // `raw` keeps the saved bytes, so a test can check that the ledger file is untouched.
    test::RawLedger raw;
    std::string ledger;
};

TEST_F(CliSie, ImportingTheExportGivesTheSameReports) {
    std::string sie = dir.File("Bok 2015.se");
    // Ten digits as typed are written and remembered as NNNNNN-NNNN.
    auto exported = Cli({"sie-export", ledger, "-o", sie, "--orgnr", "5566778899"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, "");
    std::string copy = dir.File("kopia.bok");
    // The target does not exist yet; importing onto an existing ledger is refused, as
    // `ImportRefusalsWriteNothing` shows.
    auto imported = Cli({"sie-import", sie, copy});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.err.find("Verifikationer inlästa: 4\n"), std::string::npos) << imported.err;

    for (const char* kind :
         {"kontolista", "verifikationslista", "saldolista", "kontoutdrag", "momsrapport",
          "balansrapport", "resultatrapport", "sru-rapport", "egen-rapport"}) {
        // Each kind must agree in exit code, stdout and stderr, so a refusal on one side must also
        // happen on the other.
        auto original = Cli({"report", kind, ledger});
        auto again = Cli({"report", kind, copy});
        EXPECT_EQ(original.code, again.code) << kind;
        EXPECT_TRUE(original.out == again.out) << kind;
        EXPECT_EQ(original.err, again.err) << kind;
    }
    // stdout carries the same bytes as the file, and the number was remembered.
    auto to_stdout = Cli({"sie-export", ledger});
    ASSERT_EQ(to_stdout.code, 0);
    EXPECT_TRUE(to_stdout.out == test::ReadAll(sie));
    // No `--orgnr` is given here: the number comes from the ledger settings that the first export
    // stored in the dashed form.
    EXPECT_NE(to_stdout.out.find("#ORGNR 556677-8899\r\n"), std::string::npos);
    EXPECT_EQ(LoadLedgerSettings(ledger)->org_nr, "556677-8899");
}

// What a file from another program carries over: its organisation number,
// a name's leading blank, a chart told by its VAT accounts, amounts of 100
// million or more; and the log speaks only of records the file has.
TEST_F(CliSie, ImportKeepsWhatTheFileSays) {
    const std::string sie = dir.File("annat.se");
    test::WriteAll(
        sie,
        "#FLAGGA 0\r\n#SIETYP 4\r\n#FNAMN \"Annat AB\"\r\n#ORGNR 556036-0793\r\n"
        "#RAR 0 20250101 20251231\r\n#KONTO 1930 \" Bank\"\r\n#KONTO 2611 Moms\r\n"
        "#KONTO 3010 F\x94rs\x84ljning\r\n#UB 0 1930 150000125.00\r\n#UB 0 2611 -25.00\r\n"
        "#VER A 1 20250105 Stor\r\n{\r\n#TRANS 1930 {} 150000125.00\r\n"
        "#TRANS 3010 {} -150000100.00\r\n#TRANS 2611 {} -25.00\r\n}\r\n");
    const std::string target = dir.File("annat.bok");
    auto r = Cli({"sie-import", sie, target});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line :
         {"Kontoplan: EU-BAS (filen anger ingen #KPTYP men använder momskontona 2610-2649)\n",
          "Organisationsnummer: 556036-0793\n",
          "Verifikationer med belopp över 100 miljoner, delade på flera rader: 1\n",
          "Filen har inga resultat (#RES 0); resultatkontona jämförs inte.\n"}) {
        EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
    }
    EXPECT_EQ(r.err.find("skiljer sig"), std::string::npos) << r.err;
    EXPECT_EQ(LoadLedgerSettings(target)->org_nr, "556036-0793");

    auto back = Cli({"sie-export", target});
    ASSERT_EQ(back.code, 0) << back.err;
    // The exported file shows the name upper-cased with its leading blank kept, the detected chart
    // as `#KPTYP`, and the split row as 99999999.99 + 50000125.01 = 150000125.00.
    for (const char* line :
         {"#KONTO 1930 \" BANK\"\r\n", "#ORGNR 556036-0793\r\n", "#KPTYP EUBAS97\r\n",
          "#UB 0 1930 150000125.00\r\n#UB 0 2611 -25.00\r\n", "#TRANS 1930 {} 99999999.99\r\n",
          "#TRANS 1930 {} 50000125.01\r\n"}) {
        EXPECT_NE(back.out.find(line), std::string::npos) << line;
    }
}

TEST_F(CliSie, ExportRefusals) {
    // An empty `err` accepts any stderr. Exporting onto the ledger itself is a refusal (exit 1),
    // even through "/./". A malformed or wrongly checked `--orgnr`, a missing ledger argument and
    // a missing file are usage errors (exit 2).
    struct Case {
        CliArgs args;
        int code;
        std::string err;  // the start of stderr
    } cases[] = {
        {{"sie-export", ledger, "-o", ledger}, 1, ""},
        {{"sie-export", ledger, "-o", dir.path() + "/./Bok 2015.bok"}, 1, ""},
        {{"sie-export", ledger, "--orgnr", "556677-889"}, 2, "Organisationsnumret ska skrivas"},
        {{"sie-export", ledger, "--orgnr", "556677-8898"},
         2,
         "Organisationsnumrets kontrollsiffra"},
        {{"sie-export"}, 2, "Ange bokföringsboken."},
        {{"sie-export", dir.File("saknas.bok")},
         2,
         "Bokf\xC3\xB6ringsboken finns inte: " + dir.File("saknas.bok")},
    };
    for (const Case& c : cases) {
        auto r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_EQ(r.out, "");
        // Even the refused overwrites leave the ledger as saved.
        EXPECT_TRUE(test::ReadAll(ledger) == raw.bytes());
    }
}

// A text with a character PC8 lacks is written with a "?": the file is made
// and the user is told where.
TEST_F(CliSie, ExportTellsWhatPc8CannotHold) {
    // The name ends in a byte that PC8 has no character for. Stderr shows the name converted to
    // UTF-8, and the file shows a "?".
    raw.SetAccount(6570, "BANKAVGIFT \x80", 0, 0);
    raw.Save(ledger);
    const std::string sie = dir.File("ut.se");
    auto r = Cli({"sie-export", ledger, "-o", sie});
    // The export still exits 0: the loss is reported, not refused.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err,
              "PC8, SIE-filens teckenkod, saknar n\xC3\xA5gra tecken, som d\xC3\xA4rf\xC3\xB6r "
              "har skrivits som ? i: konto 6570 (BANKAVGIFT \xE2\x82\xAC).\n");
    EXPECT_NE(test::ReadAll(sie).find("#KONTO 6570 \"BANKAVGIFT ?\"\r\n"), std::string::npos);
}

TEST_F(CliSie, ImportRefusalsWriteNothing) {
    std::string sie = dir.File("in.se");
    // The importer refuses this file as damaged, with exit 1 and the file's path before the
    // message.
    test::WriteAll(sie, "#FLAGGA 0\r\n#KSUMMA\r\n#FNAMN A\r\n#RAR 0 20250101 20251231\r\n");
    std::string target = dir.File("ny.bok");
    // Only the damaged file is a refusal. A missing SIE file, a missing target, `--split-via 999`
    // and `--force` without `--append` are usage errors.
    struct Case {
        CliArgs args;
        int code;
        std::string err;
    } cases[] = {
        {{"sie-import", sie, target}, 1, sie + ": Filen är skadad"},
        {{"sie-import", dir.File("saknas.se"), target}, 2, "Det gick inte att läsa"},
        {{"sie-import", sie}, 2, "Ange SIE-filen och bokföringsboken."},
        {{"sie-import", sie, target, "--split-via", "999"}, 2, "--split-via väntar sig"},
        {{"sie-import", sie, target, "--force"}, 2, "--force gäller bara --append."},
    };
    for (const Case& c : cases) {
        auto r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // Import never overwrites: the fixture's ledger exists, so this run is refused and the ledger
    // stays as saved.
    auto existing = Cli({"sie-import", sie, ledger});
    EXPECT_EQ(existing.code, 1);
    EXPECT_EQ(existing.err, "Filen " + ledger + " finns redan. Mivra skriver inte över den.\n");
    EXPECT_TRUE(test::ReadAll(ledger) == raw.bytes());
}

TEST_F(CliSie, AppendMarksTheFileAndRefusesItTheSecondTime) {
    // The body is kept apart, so the marked file can be compared as a new flag line plus the same
    // body.
    const std::string body =
        "#SIETYP 4\r\n#KONTO 1510 Kundfordringar\r\n#VER A 1 20150601 \"Faktura 7\"\r\n{\r\n"
        "#TRANS 1510 {} 125\r\n#TRANS 3000 {} -100\r\n#TRANS 2610 {} -25\r\n}\r\n";
    std::string sie = dir.File("fakturor.si");
    test::WriteAll(sie, "#FLAGGA 0\r\n" + body);

    // Posts the file's voucher to the existing ledger, then rewrites `#FLAGGA 0` as 1 and changes
    // nothing else in the file.
    auto first = Cli({"sie-import", "--append", sie, ledger});
    ASSERT_EQ(first.code, 0) << first.err;
    // Account 1510 is new to the chart. It is listed upper-cased and cut to 13 characters.
    EXPECT_NE(first.err.find("  1510 KUNDFORDRINGA\n"), std::string::npos) << first.err;
    EXPECT_EQ(test::ReadAll(sie), "#FLAGGA 1\r\n" + body);
    const std::string after_first = test::ReadAll(ledger);
    // The ledger grows by 127 bytes; the forced run below adds the same 127 again.
    EXPECT_EQ(after_first.size(), raw.bytes().size() + 127);

    // The flag now reads 1, so a plain second append is refused, names the flag and points to
    // `--force`, and leaves the ledger as it was after the first append.
    auto second = Cli({"sie-import", "--append", sie, ledger});
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("#FLAGGA 1"), std::string::npos);
    EXPECT_NE(second.err.find("--force"), std::string::npos);
    EXPECT_TRUE(test::ReadAll(ledger) == after_first);

    auto forced = Cli({"sie-import", "--append", "--force", sie, ledger});
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_EQ(test::ReadAll(ledger).size(), raw.bytes().size() + 2 * 127);
}

TEST_F(CliSie, AppendRefusedPartWayPostsNothing) {
    std::string sie = dir.File("lista.si");
    test::WriteAll(sie,
                   "#VER A 1 20150601 x\r\n{\r\n#TRANS 1910 {} 5\r\n#TRANS 3000 {} -5\r\n}\r\n"
                   "#VER A 2 20150602 y\r\n{\r\n#TRANS 1910 {} 5\r\n#TRANS 7000 {} -5\r\n}\r\n");
    auto r = Cli({"sie-import", "--append", sie, ledger});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "Rad 9: Konto 7000 finns inte i kontoplanen och namnges inte av filens #KONTO.\n");
    // The valid first voucher is not posted either, so the whole file is refused. The file has no
    // `#FLAGGA` line and is not given one.
    EXPECT_TRUE(test::ReadAll(ledger) == raw.bytes());
    EXPECT_EQ(test::ReadAll(sie).substr(0, 4), "#VER");  // not marked
}

}  // namespace
}  // namespace mivra
