// mivra-cli post: the fields as typed and left, then the checks of Bokför.
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Every run captures output, so stdout gets the bare voucher number rather than the terminal
// sentence.
test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

class CliPost : public ::testing::Test {
  protected:
    // The ledger starts with only 1920, with a balance of 5000, and 9100.
    CliPost() {
        raw.SetAccount(1920, "BANK", 5000, 5000);
        raw.SetAccount(9100, "SPECIAL", 0, 0);
        path = dir.File("bok.bok");
        raw.Save(path);
    }
    CliArgs Post(std::initializer_list<std::string> rest) {
        CliArgs args{"post", path};
        args.insert(args.end(), rest);
        return args;
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
};

TEST_F(CliPost, PostsTheFieldsAsTypedAndLeft) {
    // A row given as "number text" creates the account under an upper-cased name. A trailing minus
    // means credit, and a dot is accepted as the decimal mark.
    auto r =
        Cli(Post({"--date", "150315", "--text", "guide exempel", "--row", "1920", "125-", "--row",
                  "6900 övr kostnader", "100", "--row", "2640 ingående moms", "25.0"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(r.err, "");

    // The expected file starts as a copy of the fixture ledger with the changes applied: 5000 -
    // 125 = 4875 on 1920.
    test::RawLedger expected = raw;
    expected.SetAccount(1920, "BANK", 5000, 4875);
    expected.SetAccount(6900, "\xD6VR KOSTNADER", 0, 100);
    expected.SetAccount(2640,
                        "ING\xC5"
                        "ENDE MOMS",
                        0, 25);
    expected.AddVoucher({150315, "GUIDE EXEMPEL", {{1920, -125}, {6900, 100}, {2640, 25}}, {}});
    EXPECT_TRUE(test::ReadAll(path) == expected.bytes());

    // Both "12.5" and "12,50-" parse, and the euro sign is stored as its single Windows-1252 byte.
    auto second = Cli(Post({"--date", "150316", "--text", "Hyra €", "--row", "1920", "12.5",
                            "--row", "9100", "12,50-"}));
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, "2\n");
    // The high account is reported on the way, as the field reports it, but posts.
    EXPECT_EQ(second.err, "Kontonummer större än 8989 behandlas ej vid uttag av Rapporter.\n");
    std::string bytes = test::ReadAll(path);
    // The stored text is upper-cased and padded with spaces to the 23-character text field: 5 + 1
    // + 17 bytes.
    EXPECT_EQ(bytes.substr(290830 + 127 + 4, 23), "HYRA \x80" + std::string(17, ' '));

    // A person at a terminal gets a sentence; a script above gets the bare number.
    auto on_terminal = test::RunCliOnTerminal(
        Post({"--date", "150317", "--text", "T", "--row", "1920", "1", "--row", "3000 X", "1-"}));
    ASSERT_EQ(on_terminal.code, 0) << on_terminal.err;
    EXPECT_EQ(on_terminal.out, "Verifikation 3 bokförd.\n");
}

TEST_F(CliPost, EmptyPairsLeaveGapsBetweenRows) {
    // The two empty pairs keep their places, so the expected voucher records slots 0 and 3. A
    // leading minus is also read as credit.
    auto r = Cli(Post({"--date", "150401", "--text", "T", "--row", "1920", "100", "--row", "", "",
                       "--row", "", "", "--row", "3000 int", "-100"}));
    ASSERT_EQ(r.code, 0) << r.err;
    test::RawLedger expected = raw;
    expected.SetAccount(1920, "BANK", 5000, 5100);
    expected.SetAccount(3000, "INT", 0, -100);
    expected.AddVoucher({150401, "T", {{1920, 100}, {3000, -100}}, {0, 3}});
    EXPECT_TRUE(test::ReadAll(path) == expected.bytes());
}

TEST_F(CliPost, RefusalsPrintTheMessageAndLeaveTheLedgerAlone) {
    // Each refusal must print exactly its message plus a newline on stderr, with exit code 1 and
    // nothing on stdout.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--date", "150431", "--text", "T", "--row", "1920", "1", "--row", "3000 X", "1-"},
         "Datum felaktigt angivet!"},
        {{"--date", "15-3-1", "--text", "T", "--row", "1920", "1", "--row", "3000 X", "1-"},
         "Datum felaktigt angivet!"},
        {{"--date", "160101", "--text", "T", "--row", "1920", "1", "--row", "3000 X", "1-"},
         "Datum ligger inte inom det angivna räkenskapsåret. Öppna annan bokföring eller ändra "
         "räkenskapsår."},
        {{"--date", "150101", "--row", "1920", "1", "--row", "3000 X", "1-"}, "Ingen text?"},
        {{"--date", "150101", "--text", "T", "--row", "1920", "1", "--row", "3000 X", "2-"},
         "Debetsumman är ej lika med kreditsumman!"},
        {{"--date", "150101", "--text", "T", "--row", "0999 X", "1", "--row", "3000 X", "1-"},
         "Konto saknas eller felaktigt!"},
        {{"--date", "150101", "--text", "T", "--row", "3000", "1", "--row", "1920", "1-"},
         "Konto anges som nummer och beskrivande text!"},
        {{"--date", "150101", "--text", "T", "--row", "1920", "100000000", "--row", "3000 X",
          "100000000-"},
         "Felaktig beloppangivelse! Belopp < 100 miljoner tillåtet. "},
        {{"--date", "150101", "--text", "T", "--row", "1920", "0"}, "Inga belopp har angivits!"},
        {{"--date", "150101", "--text", "Rubel ₽", "--row", "1920", "1", "--row", "3000 X", "1-"},
         "Texten \"Rubel ₽\" har tecken som inte kan sparas i bokföringsboken (Windows-1252)."},
        {{"--date", "150101", "--text", "T", "--row", "19a0 X", "1", "--row", "3000 X", "1-"},
         "Fyra inledande siffror förväntas! (19a0 X)"},
        {{"--date", "150101", "--text", "T", "--row", "1920", "1 kr", "--row", "3000 X", "1-"},
         "Beloppet \"1 kr\" ska skrivas med siffror och decimalkomma, med + efter för debet och - "
         "efter för kredit."},
        {{"--date", "150101", "--text", "T", "--row", "1920", "0000000000001", "--row", "3000 X",
          "1-"},
         "Beloppet \"0000000000001\" är längre än 12 tecken."},
        // 100 million or more gets the window's message however long its text.
        {{"--date", "150101", "--text", "T", "--row", "1920", "1234567890123", "--row", "3000 X",
          "1-"},
         "Felaktig beloppangivelse! Belopp < 100 miljoner tillåtet. "},
        {{"--date", "150101", "--text", "T", "--row", "1920", "100000000,00+", "--row", "3000 X",
          "100000000,00-"},
         "Felaktig beloppangivelse! Belopp < 100 miljoner tillåtet. "},
        {{"--date", "150101", "--text", "EN TEXT SOM \u00C4R F\u00D6R L\u00C5NGT", "--row", "1920",
          "1", "--row", "3000 X", "1-"},
         "Texten \"EN TEXT SOM ÄR FÖR LÅNGT\" är längre än 23 tecken."},
    };
    // The bytes are read once before the loop, so every case is compared with the same untouched
    // file.
    const std::string before = test::ReadAll(path);
    for (const auto& [rest, message] : cases) {
        SCOPED_TRACE(message);
        CliArgs args{"post", path};
        args.insert(args.end(), rest.begin(), rest.end());
        auto r = Cli(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, message + "\n");
        EXPECT_TRUE(test::ReadAll(path) == before);
    }

    // Eleven zero rows are refused for the row count before any "no amounts" check can apply.
    CliArgs eleven{"post", path, "--date", "150101", "--text", "T"};
    for (int i = 0; i < 11; ++i) eleven.insert(eleven.end(), {"--row", "1920", "0"});
    auto r = Cli(eleven);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "En verifikation har högst 10 rader.\n");
}

TEST_F(CliPost, MissingLedgersAndBadArguments) {
    auto missing = Cli({"post", dir.File("saknas.bok"), "--date", "150101", "--text", "T"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("saknas.bok"), std::string::npos);

    // A file that is not a ledger is refused without being overwritten.
    test::WriteAll(dir.File("text.bok"), "inte en bok");
    auto foreign = Cli({"post", dir.File("text.bok"), "--date", "150101", "--text", "T"});
    EXPECT_EQ(foreign.code, 1);
    EXPECT_EQ(test::ReadAll(dir.File("text.bok")), "inte en bok");

    // A missing ledger argument, a --row without its amount and an unknown option are argument
    // errors with exit code 2.
    EXPECT_EQ(Cli({"post"}).code, 2);
    EXPECT_EQ(Cli(Post({"--row", "1920"})).code, 2);
    EXPECT_EQ(Cli(Post({"--okänd"})).code, 2);
}

TEST_F(CliPost, ALedgerNeedingRepairIsRepairedOnlyWhenTheVoucherPosts) {
    // A balance that disagrees with the vouchers, as after a failed write.
    raw.AddVoucher({150105, "S", {{1920, 100}, {3000, -100}}, {}});
    raw.SetAccount(3000, "INT", 0, -100);
    raw.Save(path);  // 1920 still shows 5000, the vouchers give 5100
    const std::string before = test::ReadAll(path);
    // An unbalanced voucher is refused, and the disagreeing balance stays unrepaired on disk.
    auto refused = Cli(Post({"--date", "150101", "--text", "T", "--row", "1920", "1"}));
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(test::ReadAll(path) == before);

    // Account 3000 now exists, so the number alone is enough. The voucher posts as number 2, and
    // check passing shows the repair was written along with it.
    auto posted =
        Cli(Post({"--date", "150101", "--text", "T", "--row", "1920", "1", "--row", "3000", "1-"}));
    ASSERT_EQ(posted.code, 0) << posted.err;
    EXPECT_EQ(posted.out, "2\n");
    auto check = Cli({"check", path});
    EXPECT_EQ(check.code, 0) << check.out;
}

}  // namespace
}  // namespace mivra
