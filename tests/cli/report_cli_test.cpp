/*
 * Runs the report command of the command-line tool against a sample ledger and checks its output
 * byte for byte against the report functions called directly. Each test gets a fresh fixture:
 * `f->ledger` is the parsed ledger used to build the expected text, and `f->path` is the stored
 * file the command reads. Runs go through `Report`, which takes arguments from the report kind on,
 * or through `RunCliCaptured`, which also takes a terminal flag. Exit 0 means written, 1 means a
 * refusal with its message on stderr, and 2 means bad input; the tests check that stdout stays
 * empty on 1 and 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/commands.h"
#include "ledger/open_ledger.h"
#include "reports/custom_report.h"
#include "reports/general_ledger.h"
#include "reports/lists.h"
#include "reports/report_fixture.h"
#include "support/cli_run.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

using test::CliRun;

// Callers pass the arguments from the report kind on, without the leading "report" that the
// `RunCliCaptured` rows in the first test spell out.
CliRun Report(const CliArgs& args) { return test::RunReportCaptured(args); }

class ReportCli : public ::testing::Test {
  protected:
    std::unique_ptr<test::OpenFixture> f = test::OpenRaw(test::SampleLedger());
};

TEST_F(ReportCli, ATerminalGetsUtf8AndAFileOrPipeTheReportsBytes) {
    const std::string bytes = TrialBalanceReport(f->ledger);
    ASSERT_NE(bytes.find('\xC4'), std::string::npos);  // an Ä the terminal must see as one
    // This is the expected text wherever UTF-8 is chosen. The assertion above makes it differ from
    // `bytes`, so every row can tell which encoding was written.
    const std::string utf8 = Utf8FromCp1252(bytes);
    const std::string file = f->dir.File("saldo.txt");
    // Each row is one run. `terminal` says whether stdout counts as a terminal, `out` is the
    // expected stdout, and `file` is the expected `-o` content, where empty means no file check. A
    // terminal gets UTF-8 and a pipe gets the raw bytes; `--bytes` and `--utf8` override that.
    // With `-o`, stdout stays empty and the file gets raw bytes even for a terminal, unless
    // `--utf8` is given.
    struct Case {
        CliArgs args;
        bool terminal;
        std::string out;
        std::string file;
    } cases[] = {
        {{"report", "saldolista", f->path}, true, utf8, ""},
        {{"report", "saldolista", f->path}, false, bytes, ""},
        {{"report", "saldolista", f->path, "--bytes"}, true, bytes, ""},
        {{"report", "saldolista", f->path, "--utf8"}, false, utf8, ""},
        {{"report", "saldolista", f->path, "-o", file}, true, "", bytes},
        {{"report", "saldolista", f->path, "-o", file, "--utf8"}, false, "", utf8},
    };
    for (const auto& c : cases) {
        // The file is removed first, so a file left by an earlier row cannot pass this row's
        // check.
        std::filesystem::remove(file);
        CliRun r = test::RunCliCaptured(c.args, DiskFiles(), c.terminal);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(test::SameBytes(r.out, c.out)) << c.args.back() << " " << c.terminal;
        if (!c.file.empty()) {
            EXPECT_TRUE(test::SameBytes(test::ReadAll(file), c.file));
        }
    }
    // Naming both encodings is bad input (exit 2), although each one alone is accepted above.
    CliRun both = Report({"saldolista", f->path, "--bytes", "--utf8"});
    EXPECT_EQ(both.code, 2);
    EXPECT_TRUE(both.err.starts_with("Ange antingen --bytes eller --utf8.\n")) << both.err;
}

TEST_F(ReportCli, WritesTheSameBytesAsTheWindowsReports) {
    // The second argument is the first voucher listed, the value `--from 3` gives in the third
    // row.
    auto voucher_list = VoucherListReport(f->ledger, 1);
    auto latest = VoucherListReport(f->ledger, 3);
    auto statements = StatementReport(f->ledger, kAllAccounts);
    auto one_statement = StatementReport(f->ledger, 1930);
    // The report functions can refuse, so each result is checked before the table dereferences it.
    ASSERT_TRUE(voucher_list.ok() && latest.ok() && statements.ok() && one_statement.ok());
    struct Case {
        CliArgs args;
        std::string expected;
    } cases[] = {
        {{"kontolista", f->path}, AccountListReport(f->ledger)},
        {{"verifikationslista", f->path}, *voucher_list},
        {{"verifikationslista", f->path, "--from", "3"}, *latest},
        {{"saldolista", f->path}, TrialBalanceReport(f->ledger)},
        {{"kontoutdrag", f->path}, *statements},
        {{"kontoutdrag", f->path, "--account", "1930"}, *one_statement},
        {{"egen-rapport", f->path}, CustomReportText(f->ledger.accounts)},
    };
    // This snapshot is compared after all runs, to show that the command only reads the ledger.
    std::string before = test::ReadAll(f->path);
    for (const auto& c : cases) {
        CliRun r = Report(c.args);
        EXPECT_EQ(r.code, 0) << c.args[0] << ": " << r.err;
        EXPECT_TRUE(test::SameBytes(r.out, c.expected)) << c.args[0];
        EXPECT_EQ(r.err, "");

        // The name holds a space, so `-o` is exercised with such a path; each kind gets its own
        // file.
        std::string file = f->dir.File("ut " + c.args[0] + ".txt");
        CliArgs with_file = c.args;
        with_file.insert(with_file.end(), {"-o", file});
        CliRun to_file = Report(with_file);
        EXPECT_EQ(to_file.code, 0) << to_file.err;
        EXPECT_EQ(to_file.out, "");
        EXPECT_TRUE(test::SameBytes(test::ReadAll(file), c.expected)) << c.args[0];
    }
    EXPECT_TRUE(test::ReadAll(f->path) == before);
}

TEST_F(ReportCli, RebuildsBalancesInMemoryAndNeverWritesTheLedger) {
    test::RawLedger raw = test::SampleLedger();
    // The stored balance 777 disagrees with the vouchers, which sum to -1250. The expected line
    // shows 1250,00- with a trailing sign, comma decimals and CRLF, so the balance must be rebuilt
    // from the vouchers.
    raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 777);  // the vouchers say -1250
    raw.Save(f->path);
    CliRun r = Report({"saldolista", f->path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            " 3010 F\xD6RS\xC4LJNING                                            1250,00-\r\n"),
        std::string::npos);
    // The file is byte for byte as saved, so the rebuilt balance was not written back.
    EXPECT_TRUE(test::ReadAll(f->path) == raw.bytes());
}

TEST_F(ReportCli, RefusalsPrintTheMessageAndWriteNothing) {
    auto empty = test::OpenRaw(test::SampleLedgerWithoutVouchers());
    test::RawLedger semicolon = test::SampleLedger();
    // A semicolon in an account name is what makes egen-rapport refuse this ledger.
    semicolon.SetAccount(1510, "KUND;FORDRAN", 0, 0);
    std::string semicolon_path = f->dir.File("semikolon.bok");
    semicolon.Save(semicolon_path);
    // Account 1234 is in range but unused, 999 is below 1000, and 10000 is out of range; each gets
    // its own message.
    struct Case {
        CliArgs args;
        std::string message;
    } cases[] = {
        {{"verifikationslista", empty->path}, "Inga verifikationer har bokförts."},
        {{"egen-rapport", empty->path}, "Inga verifikationer har bokförts."},
        {{"egen-rapport", semicolon_path},
         "Semikolon (;) har använts i beskrivande text för konto. Därför kan rapporten inta "
         "skapas. Se Handboken för mer information."},
        {{"kontoutdrag", f->path, "--account", "1234"}, "Kontot är ej använt!"},
        {{"kontoutdrag", f->path, "--account", "999"}, "Kontonummer minst 1000!"},
        {{"kontoutdrag", f->path, "--account", "10000"}, "Kontonummer felaktigt!"},
    };
    for (const auto& c : cases) {
        // Every row uses the same path; with `-o` given, a refusal must not create it.
        std::string file = f->dir.File("refused.txt");
        CliArgs args = c.args;
        args.insert(args.end(), {"-o", file});
        CliRun r = Report(args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(file)) << c.message;
    }
}

TEST_F(ReportCli, EveryKindIsWrittenForEitherChart) {
    // This is the sample built with argument 0. All four kinds must print exactly what they print
    // for the fixture's default ledger.
    auto bas = test::OpenRaw(test::SampleLedger(0));
    for (const char* kind : {"kontolista", "saldolista", "kontoutdrag", "verifikationslista"}) {
        CliRun r = Report({kind, bas->path});
        EXPECT_EQ(r.code, 0) << kind << ": " << r.err;
        EXPECT_EQ(r.out, Report({kind, f->path}).out) << kind;
    }
}

TEST_F(ReportCli, BadInputExitsTwo) {
    test::WriteAll(f->dir.File("inte.bok"), "hej");
    // Also exit 2: an `-o` path inside a directory that does not exist, and a `--from` of 0 or a
    // non-integer.
    struct Case {
        CliArgs args;
        std::string err_part;
    } cases[] = {
        {{"huvudbok", f->path}, "Okänt rapportslag: huvudbok"},
        {{"saldolista", f->dir.File("saknas.bok")}, "Bokföringsboken finns inte: "},
        {{"saldolista", f->dir.File("inte.bok")}, "inte.bok: "},
        {{"saldolista"}, "Användning"},
        {{"saldolista", f->path, "--from", "2"}, "--from gäller bara verifikationslista"},
        {{"saldolista", f->path, "--account", "1930"}, "--account gäller bara kontoutdrag"},
        {{"verifikationslista", f->path, "--from", "x"}, "heltal"},
        {{"verifikationslista", f->path, "--from", "0"}, "--from"},
        {{"kontoutdrag", f->path, "--account"}, "saknar värde"},
        {{"saldolista", f->path, "--wide"}, "Okänt argument: --wide"},
        {{"saldolista", f->path, "-o", f->dir.File("saknas/ut.txt")}, "Det gick inte att skriva"},
    };
    for (const auto& c : cases) {
        CliRun r = Report(c.args);
        EXPECT_EQ(r.code, 2) << c.err_part;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace mivra
