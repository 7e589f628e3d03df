// mivra-cli report for the VAT, balance, income and SRU reports: the bytes
// the report functions give for the window, and their refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/commands.h"
#include "reports/balance_report.h"
#include "reports/chart_fixture.h"
#include "reports/income_statement.h"
#include "reports/report_fixture.h"
#include "reports/sru_report.h"
#include "reports/vat_report.h"
#include "support/cli_run.h"

namespace mivra {
namespace {

using test::CliRun;

// Reports are run through their own captured runner rather than the general CLI wrapper.
CliRun Report(const CliArgs& args) { return test::RunReportCaptured(args); }

// For both charts, each report's command output must equal, byte for byte, what the report
// function gives for the same ledger, whether it is printed or written with -o.
TEST(ChartReportCli, WritesTheReportBytesForEitherChart) {
    for (const test::RawLedger& raw : {test::BasProfitLedger(), test::EuBasLossLedger()}) {
        auto f = test::OpenRaw(raw);
        struct Case {
            const char* kind;
            std::string expected;
        } const cases[] = {
            {"momsrapport", VatReport(f->ledger)},
            {"balansrapport", BalanceReport(f->ledger)},
            {"resultatrapport", IncomeStatement(f->ledger)},
        };
        for (const Case& c : cases) {
            CliRun r = Report({c.kind, f->path});
            EXPECT_EQ(r.code, 0) << c.kind << ": " << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(test::SameBytes(r.out, c.expected)) << c.kind;

            std::string file = f->dir.File(std::string(c.kind) + ".txt");
            CliRun to_file = Report({c.kind, f->path, "-o", file});
            EXPECT_EQ(to_file.code, 0) << to_file.err;
            // With -o the report goes only to the file and nothing to standard output.
            EXPECT_EQ(to_file.out, "");
            EXPECT_TRUE(test::SameBytes(test::ReadAll(file), c.expected)) << c.kind;
        }
        // Producing reports never modifies the ledger file.
        EXPECT_TRUE(test::ReadAll(f->path) == raw.bytes());
    }
}

// The SRU report is tested only on the EU-BAS ledger, because a BAS ledger refuses it, as shown
// below.
TEST(ChartReportCli, SruReportOfAnEuBasLedger) {
    auto f = test::OpenRaw(test::EuBasLossLedger());
    CliRun r = Report({"sru-rapport", f->path});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(test::SameBytes(r.out, SruReport(f->ledger)));
}

// A refusal exits 1, prints its message followed by one newline on standard error, and never
// creates the -o file.
TEST(ChartReportCli, RefusalsPrintTheMessageAndWriteNothing) {
    const std::string kNoVoucher = "Inga verifikationer har bokförts.";
    auto empty_bas = test::OpenRaw(test::ChartLedger(test::kBas, {{1930, "BANK", 5, 5}}, 0));
    auto empty_eu = test::OpenRaw(test::ChartLedger(test::kEuBas, {{1930, "BANK", 5, 5}}, 0));
    auto bas = test::OpenRaw(test::BasProfitLedger());
    struct Case {
        const char* kind;
        std::string path;
        std::string message;
    } const cases[] = {
        {"momsrapport", empty_eu->path, kNoVoucher},
        {"balansrapport", empty_bas->path, kNoVoucher},
        {"resultatrapport", empty_eu->path, kNoVoucher},
        {"sru-rapport", empty_bas->path, kNoVoucher},
        {"sru-rapport", bas->path, "Denna rapport är tillgänglig om Du använder EU-BAS kontoplan"},
    };
    for (const Case& c : cases) {
        // Every case reuses the same file name. Since no case ever creates it, the exists check
        // stays meaningful for each one.
        std::string file = bas->dir.File("refused.txt");
        CliRun r = Report({c.kind, c.path, "-o", file});
        EXPECT_EQ(r.code, 1) << c.kind;
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(file)) << c.kind;
    }
}

}  // namespace
}  // namespace mivra
