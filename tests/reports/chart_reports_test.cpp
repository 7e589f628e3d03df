// What the VAT, balance, income and SRU reports share: amounts at the
// balance limit stay inside their 13-character columns, and sums that come
// out a hair below zero print as 0,00.
#include <gtest/gtest.h>

#include <functional>

#include "chart_fixture.h"
#include "report_fixture.h"
#include "reports/balance_report.h"
#include "reports/income_statement.h"
#include "reports/sru_report.h"
#include "reports/vat_report.h"

namespace mivra {
namespace {

using test::ChartLedger;
using test::OpenRaw;

struct NamedReport {
    const char* name;
    std::function<std::string(const Ledger&)> make;
};

const NamedReport kReports[] = {
    {"moms", [](const Ledger& l) { return VatReport(l); }},
    {"balans", [](const Ledger& l) { return BalanceReport(l); }},
    {"resultat", [](const Ledger& l) { return IncomeStatement(l); }},
    {"sru", [](const Ledger& l) { return SruReport(l); }},
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(ChartReports, BalancesAtTheLimitStayInsideTheirColumns) {
    constexpr double kLimit = 999999999.99;
    // One account per group, so that no sum goes beyond the limit either.
    auto fixture = OpenRaw(ChartLedger(test::kEuBas, {
                                                         {1510, "KUNDFORDRAN", kLimit, -kLimit},
                                                         {2440, "LEVSKULD", -kLimit, kLimit},
                                                         {2610, "UTG MOMS", 0, -kLimit},
                                                         {3010, "INT\xC4KT", 0, kLimit},
                                                     }));
    for (const NamedReport& report : kReports) {
        std::string text = report.make(fixture->ledger);
        EXPECT_NE(text.find("999999999,99"), std::string::npos) << report.name;
        for (const std::string& line : Lines(text))
            EXPECT_LE(line.size(), 69u) << report.name << ": " << line;
    }
}

TEST(ChartReports, SumsThatRoundToZeroPrintWithoutASign) {
    for (double chart : {test::kBas, test::kEuBas}) {
        // 0.3 - 0.1 - 0.2 is a little below zero as a double; the result
        // accounts make a year result a little away from zero as well.
        auto fixture = OpenRaw(ChartLedger(chart, {
                                                      {1510, "A", 0, 0.3},
                                                      {1511, "B", 0, -0.1},
                                                      {1512, "C", 0, -0.2},
                                                      {2440, "D", 0, -0.3},
                                                      {2441, "E", 0, 0.1},
                                                      {2442, "F", 0, 0.2},
                                                      {3010, "G", 0, -0.3},
                                                      {4010, "H", 0, 0.1},
                                                      {5010, "I", 0, 0.2},
                                                  }));
        for (const NamedReport& report : kReports) {
            std::string text = report.make(fixture->ledger);
            EXPECT_EQ(text.find("-0,00"), std::string::npos) << report.name << "\n" << text;
            EXPECT_EQ(text.find("0,00-"), std::string::npos) << report.name << "\n" << text;
        }
    }
}

}  // namespace
}  // namespace mivra
