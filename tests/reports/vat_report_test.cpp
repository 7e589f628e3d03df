/*
 * Compares the plain-text VAT balance report byte for byte. It starts with a fixed heading naming
 * the chart in parentheses, followed by one line per VAT account in that chart's ranges with its
 * balance and sign. When the chart has no such account, the heading stands alone.
 */
#include "reports/vat_report.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "report_fixture.h"

namespace mivra {
namespace {

using test::ChartLedger;
using test::OpenRaw;
using test::SameBytes;

const std::string kSaldoHead =
    "\r\n"
    "                                                                SALDO\r\n"
    " --------------------------------------------------------------------\r\n";

// Every expected report starts with this heading, and only the chart label in parentheses differs.
std::string Title(const std::string& chart) {
    return "\r\n"
           " UNDERLAG TILL MOMSRAPPORT F\xD6R Testfirman AB\r\n"
           " " +
           chart +
           "\r\n"
           " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
           " TILL OCH MED VERIFIKATION  41 \r\n" +
           kSaldoHead;
}

// 1480 and 2440 lie just outside the BAS ranges.
const std::string kBasVat =
    Title("(BAS-kontoplan)") +
    " 1470 ING\xC5"
    "ENDE MOMS                                           250,00+\r\n"
    " 2410 UTG\xC5"
    "ENDE MOMS                                           500,00-\r\n"
    " 2420 UTG MOMS 12                                               0,00 \r\n";

// 2640-2649 before 2610-2639; 2609 and 2650 lie outside.
const std::string kEuBasVat =
    Title("(EU-BAS-kontoplan)") +
    " 2640 ING MOMS                                                250,00+\r\n"
    " 2610 UTG MOMS 25                                             500,00-\r\n";

TEST(VatReport, ListsTheVatRangesOfTheChartInTheirOrder) {
    // SameBytes compares whole texts, so an account listed in the wrong place fails just as a
    // wrong amount does.
    EXPECT_TRUE(SameBytes(VatReport(OpenRaw(test::BasProfitLedger())->ledger), kBasVat));
    EXPECT_TRUE(SameBytes(VatReport(OpenRaw(test::EuBasLossLedger())->ledger), kEuBasVat));
}

TEST(VatReport, WithoutVatAccountsWritesTheHeaderOnly) {
    // 1930 and 3010 lie outside the chart's VAT ranges, so nothing follows the heading.
    auto fixture = OpenRaw(ChartLedger(test::kEuBas, {{1930, "BANK", 0, 10}, {3010, "X", 0, -10}}));
    EXPECT_TRUE(SameBytes(VatReport(fixture->ledger), Title("(EU-BAS-kontoplan)")));
}

}  // namespace
}  // namespace mivra
