/*
 * Compares whole balance reports byte for byte with expected code page texts, one for a BAS ledger
 * with a profit and one for an EU-BAS ledger with a loss. Then it checks single pieces of the
 * report: the year result from accounts 3000 up, when a zero result line is written, and that
 * accounts without a name still count in their group's sum.
 */
#include "reports/balance_report.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "report_fixture.h"

namespace mivra {
namespace {

using test::ChartLedger;
using test::OpenRaw;
using test::SameBytes;

// Heading shared by both expected texts; only the chart line differs between them, and every line
// ends in CR LF.
std::string Head(const std::string& chart) {
    return "\r\n"
           " BALANSRAPPORT F\xD6R Testfirman AB\r\n"
           " " +
           chart +
           "\r\n"
           " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
           " FR.O.M VER. 1  T.O.M VER. 41\r\n"
           "\r\n"
           "                                        ING.BALANS         UTG.BALANS\r\n"
           " --------------------------------------------------------------------\r\n";
}

// A profit of 650: income 2000, costs 1200 and 100 (8995), and 50 on 9100,
// which the balance report counts. 1930 is an asset with a credit balance;
// the long-term and untaxed groups are empty.
const std::string kBasBalance =
    Head("(BAS-kontoplan)") +
    " TILLG\xC5NGAR\r\n"
    "   OMS\xC4TTNINGSTILLG\xC5NGAR\r\n"
    "      1470 ING\xC5"
    "ENDE MOMS                      0,00             250,00\r\n"
    "      1480 F\xD6RSKOTT                           0,00              10,00\r\n"
    "   SUMMA                                                       260,00\r\n"
    "\r\n"
    "   ANL\xC4GGNINGSTILLG\xC5NGAR\r\n"
    "      1910 KASSA                           1000,00            2390,00\r\n"
    "      1930 BANK                               0,00            -200,00\r\n"
    "   SUMMA                                                      2190,00\r\n"
    "\r\n"
    " SUMMA TILLG\xC5NGAR                                             2450,00\r\n"
    "\r\n"
    " SKULDER OCH EGET KAPITAL\r\n"
    "   KORTFRISTIGA SKULDER\r\n"
    "      2410 UTG\xC5"
    "ENDE MOMS                      0,00             500,00\r\n"
    "      2420 UTG MOMS 12                        0,00               0,00\r\n"
    "      2440 LEVSKULD                           0,00             300,00\r\n"
    "   SUMMA                                                       800,00\r\n"
    "\r\n"
    "   L\xC5NGFRISTIGA SKULDER\r\n"
    "   SUMMA                                                         0,00\r\n"
    "\r\n"
    "   OBESKATTADE RESERVER\r\n"
    "   SUMMA                                                         0,00\r\n"
    "\r\n"
    "   EGET KAPITAL\r\n"
    "      2910 EGET KAPITAL                    1000,00            1000,00\r\n"
    "           REDOVISAT RESULTAT                                  650,00\r\n"
    "   SUMMA                                                      1650,00\r\n"
    "\r\n"
    " SUMMA SKULDER OCH EGET KAPITAL                               2450,00\r\n"
    "\r\n";

// A loss of 2100 (8995 and 9100 included). The liability groups run from
// the highest numbers down; 2640 is a liability with a debit balance.
const std::string kEuBasBalance =
    Head("(EU-BAS-kontoplan)") +
    " TILLG\xC5NGAR\r\n"
    "\r\n"
    "      1220 INVENTARIER                        0,00            1000,00\r\n"
    "      1510 KUNDFORDRAN                        0,00               0,00\r\n"
    "      1930 BANK                            5000,00            3150,00\r\n"
    "\r\n"
    " SUMMA TILLG\xC5NGAR                                             4150,00\r\n"
    "\r\n"
    " SKULDER OCH EGET KAPITAL\r\n"
    "\r\n"
    "   SKULDER\r\n"
    "      2440 LEVSKULD                           0,00            1000,00\r\n"
    "      2609 MOMS X                             0,00               0,00\r\n"
    "      2610 UTG MOMS 25                        0,00             500,00\r\n"
    "      2640 ING MOMS                           0,00            -250,00\r\n"
    "      2650 MOMSREDOV                          0,00               0,00\r\n"
    "   SUMMA                                                      1250,00\r\n"
    "\r\n"
    "   OBESKATTADE RESERVER OCH AVS\xC4TTNINGAR\r\n"
    "   SUMMA                                                         0,00\r\n"
    "\r\n"
    "   EGET KAPITAL\r\n"
    "      2010 EGET KAPITAL                    5000,00            5000,00\r\n"
    "           REDOVISAT RESULTAT                                -2100,00\r\n"
    "   SUMMA                                                      2900,00\r\n"
    "\r\n"
    " SUMMA SKULDER OCH EGET KAPITAL                               4150,00\r\n"
    "\r\n";

// In the BAS text, 250 + 10 = 260 and 2390 - 200 = 2190 give assets of 2450, matched by debts of
// 800 plus equity of 1000 + 650. In the EU-BAS text, 1000 + 3150 = 4150 matches debts of 1250 (the
// debit of 250 on 2640 is subtracted) plus equity of 5000 - 2100. Literals such as ING\xC5 are
// split before ENDE so that the E is not read into the hex escape.
TEST(BalanceReport, WritesTheLayoutOfEachChart) {
    EXPECT_TRUE(SameBytes(BalanceReport(OpenRaw(test::BasProfitLedger())->ledger), kBasBalance));
    EXPECT_TRUE(SameBytes(BalanceReport(OpenRaw(test::EuBasLossLedger())->ledger), kEuBasBalance));
}

TEST(BalanceReport, YearResultCountsEveryAccountFrom3000Up) {
    // Only 3010 and 9100 count: -100 + 140 = 40, reported as -40, so the result is the negated sum
    // of their balances and 1930 is left out.
    auto fixture = OpenRaw(ChartLedger(
        test::kEuBas, {{1930, "BANK", 0, -40}, {3010, "INT", 0, -100}, {9100, "H\xD6G", 0, 140}}));
    EXPECT_DOUBLE_EQ(BalanceYearResult(fixture->ledger), -40);
}

// The result line: always for BAS, for EU-BAS only when it is not zero.
TEST(BalanceReport, ResultLineOfAZeroResult) {
    const std::string kZeroResult =
        "           REDOVISAT RESULTAT                                    0,00\r\n";
    // Two balancing accounts below 3000 give a year result of zero for either chart.
    struct Case {
        double chart;
        bool written;
    } const cases[] = {{test::kBas, true}, {test::kEuBas, false}};
    for (const Case& c : cases) {
        auto fixture = OpenRaw(
            ChartLedger(c.chart, {{1930, "BANK", 100, 100}, {2081, "AKTIEKAPITAL", -100, -100}}));
        std::string report = BalanceReport(fixture->ledger);
        // BAS prints the zero line, while EU-BAS leaves out every REDOVISAT line.
        EXPECT_EQ(report.find(kZeroResult) != std::string::npos, c.written) << c.chart;
        EXPECT_EQ(report.find("REDOVISAT") != std::string::npos, c.written) << c.chart;
    }
}

// A slot without a name is not listed, but a balance left in it still
// counts in its group's sum.
TEST(BalanceReport, GroupSumCoversEveryAccountNumberOfTheRange) {
    // 1510 holds 100 in the BAS current-assets group.
    test::RawLedger raw = ChartLedger(test::kBas, {{1510, "KUNDFORDRAN", 0, 100}}, 1);
    // The slot has an empty name and a balance of 25, so the group's sum must be 100 + 25 = 125,
    // written directly before the fixed-assets heading.
    raw.SetAccount(1520, "", 0, 25);
    auto fixture = OpenRaw(raw);
    std::string report = BalanceReport(fixture->ledger);
    EXPECT_EQ(report.find("1520"), std::string::npos);
    EXPECT_NE(
        report.find("   SUMMA                                                       125,00\r\n"
                    "\r\n"
                    "   ANL\xC4GGNINGSTILLG\xC5NGAR\r\n"),
        std::string::npos)
        << report;
}

}  // namespace
}  // namespace mivra
