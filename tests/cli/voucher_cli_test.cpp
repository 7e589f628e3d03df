// mivra-cli visa, sök and korrigera against a small ledger, byte for byte.
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

class CliVouchers : public ::testing::Test {
  protected:
    // Every test starts from its own copy of the fixture ledger in a fresh temporary directory, so
    // tests that write, such as korrigera, cannot affect one another.
    CliVouchers() {
        path = dir.File("bok.bok");
        raw.Save(path);
    }

    // Declared before raw and path so the temporary directory exists before the constructor body
    // asks it for a file path.
    test::TempDir dir;
    // raw stays in memory after Save, so a test can compare the file with raw.bytes() or with an
    // edited copy of raw.
    test::RawLedger raw = test::RentLedger();
    std::string path;
};

TEST_F(CliVouchers, VisaPrintsTheVoucherAsUtf8) {
    auto r = Cli({"visa", path, "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Verifikation 1\n"
              "Datum        150302\n"
              "Text         HYRA MARS\n"
              "5010 LOKALHYRA           1000,00+\n"
              "2640 INGÅENDE MOMS        250,00+\n"
              "1930 BANK                1250,00-\n"
              "Summa debet  1250,00\n"
              "Summa kredit 1250,00\n");

    // Each refused call is paired with its exit code: 1 for a voucher or file that does not exist,
    // 2 for a voucher number that is unreadable or missing. Each must leave stdout empty and write
    // something to stderr.
    const std::pair<CliArgs, int> refused[] = {
        {{"visa", path, "3"}, 1},
        {{"visa", path, "1x"}, 2},
        {{"visa", path}, 2},
        {{"visa", dir.File("saknas.bok"), "1"}, 1},
    };
    for (const auto& [args, code] : refused) {
        auto bad = Cli(args);
        // args.back() labels a failing case in the test output, for example "1x".
        EXPECT_EQ(bad.code, code) << args.back();
        EXPECT_EQ(bad.out, "");
        EXPECT_NE(bad.err, "");
    }
    // The fixture holds vouchers 1 and 2, so asking for 3 names that range in the message.
    EXPECT_EQ(Cli({"visa", path, "3"}).err,
              "Verifikation 3 finns inte. Bokföringsboken har verifikation 1-2.\n");
}

TEST_F(CliVouchers, SokPrintsOneLinePerMatchAndExitsByWhetherAnyMatched) {
    // Both fixture vouchers touch account 5010, so both are listed. The amount column holds
    // 1250,00 for voucher 1, matching its debit sum shown by visa.
    auto all = Cli({"sök", path, "--account", "5010"});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.out,
              "    1  150302  HYRA MARS                    1250,00\n"
              "    2  150310  ÅTERBETALNING                  80,00\n");

    // All filters must hold at once. The lower-case "återbet" still matches the upper-case text,
    // and the one-day date range and the signed amount 80- also fit voucher 2.
    auto folded = Cli({"sök", path, "--text", "återbet", "--from", "150310", "--to", "150310",
                       "--amount", "80-"});
    EXPECT_EQ(folded.code, 0) << folded.err;
    EXPECT_EQ(folded.out, "    2  150310  ÅTERBETALNING                  80,00\n");

    // No match gives exit code 1 with both streams empty, which tells it apart from an error,
    // which gives code 2 and a message.
    auto none = Cli({"sök", path, "--amount", "80+", "--text", "hyra"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");

    // 150230 is not a real day, so the option is refused with code 2 and a message naming the
    // expected date format.
    auto bad = Cli({"sök", path, "--from", "150230"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.err, "Från-datum felaktigt angivet! Skriv datum som ÅÅMMDD.\n");
    EXPECT_EQ(Cli({"sök", path, "--text"}).code, 2);
}

TEST_F(CliVouchers, KorrigeraPostsTheOppositeRowsAndAsksForForceTheSecondTime) {
    // Correcting voucher 1 posts voucher 3 and prints only its number on stdout when run through
    // Cli.
    auto r = Cli({"korrigera", path, "1", "--date", "150320"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "3\n");
    EXPECT_EQ(r.err, "");
    // The expected file is the fixture plus voucher 3 holding voucher 1's rows with their signs
    // flipped. The account balances move back by those rows; for example, BANK ends at 5080, which
    // is 1250 more than before the correction.
    test::RawLedger expected = raw;
    expected.AddVoucher(
        {150320, "KORR VER 1 HYRA MARS", {{5010, -1000}, {2640, -250}, {1930, 1250}}, {0, 1, 3}});
    expected.SetAccount(1930, "BANK", 5000, 5080);
    expected.SetAccount(5010, "LOKALHYRA", 0, -80);
    // The name is given as raw bytes, not UTF-8. It is split into two literals because a hex
    // escape would otherwise also consume the hex-digit letters that follow it.
    expected.SetAccount(2640,
                        "ING\xC5"
                        "ENDE MOMS",
                        0, 0);
    EXPECT_TRUE(test::ReadAll(path) == expected.bytes());

    // A second correction of the same voucher without --force is refused with code 1, and the file
    // stays as the first correction left it.
    auto again = Cli({"korrigera", path, "1", "--date", "150321"});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err,
              "Verifikation 1 är redan korrigerad med verifikation 3. Ange --force för att "
              "korrigera den igen.\n");
    EXPECT_TRUE(test::ReadAll(path) == expected.bytes());

    // This run goes through RunCliOnTerminal, and its stdout is a full sentence, where the
    // captured run above printed only the bare number.
    auto forced = test::RunCliOnTerminal({"korrigera", path, "1", "--date", "150321", "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_EQ(forced.out, "Verifikation 4 bokförd. Den korrigerar verifikation 1.\n");
    // --force also answers for a VAT period already reported: the second
    // correction is named, never made unseen.
    EXPECT_EQ(forced.err,
              "Verifikation 1 var redan korrigerad med verifikation 3 och är nu korrigerad en "
              "gång till.\n");
}

TEST_F(CliVouchers, KorrigeraRefusalsWriteNothing) {
    // Each refusal exits with 1 and its exact message, and leaves the file byte-identical to the
    // fixture. The cases are a date outside the fiscal year, a day that does not exist, and a
    // voucher number past 2.
    const std::pair<CliArgs, std::string> cases[] = {
        {{"korrigera", path, "2", "--date", "160101"},
         "Datum ligger inte inom det angivna räkenskapsåret. Öppna annan bokföring eller ändra "
         "räkenskapsår.\n"},
        {{"korrigera", path, "2", "--date", "150431"}, "Datum felaktigt angivet!\n"},
        {{"korrigera", path, "9"},
         "Verifikation 9 finns inte. Bokföringsboken har verifikation 1-2.\n"},
    };
    for (const auto& [args, err] : cases) {
        auto r = Cli(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, err);
        EXPECT_TRUE(test::ReadAll(path) == raw.bytes());
    }
    // A missing voucher number and the unknown option --datum are usage errors with code 2.
    EXPECT_EQ(Cli({"korrigera", path}).code, 2);
    EXPECT_EQ(Cli({"korrigera", path, "1", "--datum", "150320"}).code, 2);
}

}  // namespace
}  // namespace mivra
