// mivra-cli bokslut: the year's result to equity, as the window command posts it.
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// The fixture has a year with a single sale of 12 000: 1920 is debited and 3000 credited, and
// credits carry a minus sign.
class CliBokslut : public ::testing::Test {
  protected:
    CliBokslut() {
        raw.SetAccount(1920, "BANK", 0, 12000);
        raw.SetAccount(2019, "RESULTAT", 0, 0);
        raw.SetAccount(3000, "INT\xC4KTER", 0, -12000);
        raw.AddVoucher({150301, "F\xD6RS\xC4LJNING", {{1920, 12000}, {3000, -12000}}, {}});
        path = dir.File("bok.bok");
        raw.Save(path);
    }
    // The helper puts "bokslut" and the ledger path in front of any extra arguments.
    test::CliRun Bokslut(std::initializer_list<std::string> rest) {
        CliArgs args{"bokslut", path};
        args.insert(args.end(), rest);
        return test::RunCliCaptured(args);
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
};

TEST_F(CliBokslut, PostsTheResultOnTheLastDayAgainstTheProposedAccount) {
    // With no arguments, the result goes on the year's last day, 151231, against 2019. It becomes
    // voucher 2 because the sale is voucher 1.
    auto r = Bokslut({});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Årets resultat (vinst 12000,00) har bokförts mot konto 2019 som verifikation 2.\n");
    EXPECT_EQ(r.err, "");

    // The expected file adds 8999 debited 12 000 and 2019 credited −12 000. Together 3000 and 8999
    // then sum to zero, so the income accounts are closed.
    test::RawLedger expected = raw;
    expected.SetAccount(3000, "INT\xC4KTER", 0, -12000);
    expected.SetAccount(8999, "\xC5RETS RESULT.", 0, 12000);
    expected.SetAccount(2019, "RESULTAT", 0, -12000);
    expected.AddVoucher({151231, "\xC5RETS RESULTAT", {{8999, 12000}, {2019, -12000}}, {}});
    EXPECT_TRUE(test::ReadAll(path) == expected.bytes());

    // A second run finds nothing left; after a later voucher it asks for --again.
    auto nothing = Bokslut({});
    // The result is now 0 because 8999 offsets 3000, so there is nothing to post and the exit code
    // is 1.
    EXPECT_EQ(nothing.code, 1);
    EXPECT_EQ(nothing.err, "Årets resultat är 0,00. Det finns inget att bokföra.\n");
    // A later sale of 100 on 151230 makes the result non-zero again.
    ASSERT_EQ(test::RunCliCaptured({"post", path, "--date", "151230", "--text", "sent", "--row",
                                    "1920", "100", "--row", "3000", "100-"})
                  .code,
              0);
    const std::string before = test::ReadAll(path);
    auto twice = Bokslut({"--account", "2019"});
    // Even with a result of 100, a closing that was already posted is refused until --again is
    // given, and the file stays untouched.
    EXPECT_EQ(twice.code, 1);
    EXPECT_NE(twice.err.find("redan bokförts"), std::string::npos) << twice.err;
    EXPECT_NE(twice.err.find("--again"), std::string::npos) << twice.err;
    EXPECT_TRUE(test::ReadAll(path) == before);
    // With --again the remaining 100 becomes voucher 4: the sale is 1, the first closing 2, and
    // the later sale 3.
    auto again = Bokslut({"--again", "--date", "151231"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out,
              "Årets resultat (vinst 100,00) har bokförts mot konto 2019 som verifikation 4.\n");
}

// Bad arguments exit 2 and checks against the ledger exit 1. No case writes anything to standard
// output.
TEST_F(CliBokslut, RefusesWhatTheWindowRefusesAndBadArguments) {
    const std::string before = test::ReadAll(path);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err_start;
    } cases[] = {
        {{"--account", "1920"}, 1, "Konto 1920 kan inte ta emot årets resultat."},
        {{"--account", "20x9"}, 2, "Felaktigt kontonummer: 20x9"},
        {{"--date", "160101"}, 1, "Datum ligger inte inom det angivna räkenskapsåret."},
        {{"--hurra"}, 2, "Okänt eller ofullständigt argument: --hurra"},
    };
    for (const auto& c : cases) {
        CliArgs args{"bokslut", path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = test::RunCliCaptured(args);
        EXPECT_EQ(r.code, c.code) << c.args[0];
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A missing ledger is named as missing, followed by its path.
    EXPECT_EQ(test::RunCliCaptured({"bokslut", dir.File("saknas.bok")}).err,
              "Bokföringsboken finns inte: " + dir.File("saknas.bok") + "\n");
    // bokslut with no ledger path is an argument error.
    EXPECT_EQ(test::RunCliCaptured({"bokslut"}).code, 2);
    EXPECT_TRUE(test::ReadAll(path) == before);
}

// A new aktiebolag whose chart lacks 2099, closing a year of 179 998 765,44.
TEST_F(CliBokslut, AnAktiebolagClosesALargeYearOnAMissing2099) {
    raw.SetAccount(2019, "", 0, 0);
    raw.SetAccount(2010, "EGET KAPITAL", 0, 0);
    raw.SetAccount(1920, "BANK", 0, 0);
    raw.SetAccount(3000, "INT\xC4KTER", 0, 0);
    // The fixture's sale is voucher 1 and these two sales make 2 and 3, so the closing is voucher
    // 4. Their total is 90 000 000 + 89 986 765,44 = 179 998 765,44.
    test::RawLedger big = raw;
    big.AddVoucher({150401, "STOR F\xD6RS\xC4LJNING", {{1920, 90000000}, {3000, -90000000}}, {}});
    big.AddVoucher(
        {150402, "STOR F\xD6RS\xC4LJNING", {{1920, 89986765.44}, {3000, -89986765.44}}, {}});
    big.Save(path);
    struct Case {
        const char* form;  // the .bok.ini line
        std::vector<std::string> args;
        std::string out;
        int account;
    } cases[] = {
        {"F\xF6retagsform=AB\r\n",
         {},
         "Årets resultat (vinst 179998765,44) har bokförts mot konto 2099 som verifikation 4.\n",
         2099},
        {"F\xF6retagsform=IF\r\n",
         {},
         "Årets resultat (vinst 179998765,44) har bokförts mot konto 2069 som verifikation 4.\n",
         2069},
        {"",
         {"--account", "2099"},
         "Årets resultat (vinst 179998765,44) har bokförts mot konto 2099 som verifikation 4.\n",
         2099},
    };
    for (const auto& c : cases) {
        // The unclosed ledger is saved again each round, so every case starts from the same file.
        // Only the settings file beside it changes.
        big.Save(path);
        // The settings file is the ledger path with ".ini" added.
        test::WriteAll(path + ".ini", c.form);
        CliArgs args{"bokslut", path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = test::RunCliCaptured(args);
        ASSERT_EQ(r.code, 0) << c.form << r.err;
        EXPECT_EQ(r.out, c.out);
        auto shown = test::RunCliCaptured({"visa", path, "4"});
        ASSERT_EQ(shown.code, 0) << shown.err;
        const std::string name = c.account == 2099 ? "2099 ÅRETS RESULT." : "2069 ÅRETS RESULT.";
        // The total appears split into rows of 99 999 999,99 and 79 998 765,45, which together
        // give 179 998 765,44.
        for (const std::string& row : {std::string("8999 ÅRETS RESULT."), name,
                                       std::string("99999999,99"), std::string("79998765,45")}) {
            EXPECT_NE(shown.out.find(row), std::string::npos) << row << "\n" << shown.out;
        }
    }
}

}  // namespace
}  // namespace mivra
