/*
 * Checks the income statement report byte for byte against fixed Windows-1252 texts for the two
 * charts, and checks that accounts above the last group of each chart are neither listed nor
 * counted. The ledgers come from the chart fixture and are opened read-only through OpenRaw. Head
 * builds the header that both expected texts share, so they differ only in the chart label and the
 * groups that follow it. SameBytes compares the whole report, so one extra space or line end fails
 * the test, and the failure message points at the first differing line.
 */
#include "reports/income_statement.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "report_fixture.h"

namespace mivra {
namespace {

using test::OpenRaw;
using test::SameBytes;

// Builds the header common to both expected statements; only the chart label line between the
// title and the fiscal year changes. The voucher range line uses form C, ending at voucher 41.
std::string Head(const std::string& chart) {
    // Every report begins with an empty CRLF line before its title, as the list reports do too.
    return "\r\n"
           " RESULTATRAPPORT F\xD6R Testfirman AB\r\n"
           " " +
           chart +
           "\r\n"
           " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
           " FR.O.M VER. 1  T.O.M VER. 41\r\n"
           "\r\n"
           "                                                 BELOPP        BELOPP\r\n"
           " --------------------------------------------------------------------\r\n";
}

// A profit of 700: 8995 is a tax in a BAS statement, 9100 is left out.
// Empty groups keep their heading and a zero sum.
const std::string kBasIncome =
    Head("(BAS-kontoplan)") +
    "   R\xD6RELSENS INT\xC4KTER\r\n"
    "      3010 F\xD6RS\xC4LJNING                          2000,00\r\n"
    "   SUMMA                                        2000,00\r\n"
    "\r\n"
    "   R\xD6RELSENS KOSTNADER\r\n"
    "      4010 INK\xD6P                               -1200,00\r\n"
    "   SUMMA                                       -1200,00\r\n"
    "\r\n"
    " R\xD6RELSERESULTAT F\xD6RE AVSKRIVNINGAR                            800,00\r\n"
    "\r\n"
    "   AVSKRIVNINGAR\r\n"
    "   SUMMA                                           0,00\r\n"
    "\r\n"
    " R\xD6RELSERESULTAT EFTER AVSKRIVNINGAR                           800,00\r\n"
    "\r\n"
    "   FINANSIELLA INT\xC4KTER OCH KOSTNADER\r\n"
    "   SUMMA                                           0,00\r\n"
    "\r\n"
    " RESULTAT EFTER FINANSIELLA INT\xC4KTER OCH KOSTNADER             800,00\r\n"
    "\r\n"
    "   EXTRAORDIN\xC4RA INT\xC4KTER OCH KOSTNADER\r\n"
    "   SUMMA                                           0,00\r\n"
    "\r\n"
    " RESULTAT F\xD6RE BOKSLUTSDISPOSITIONER OCH SKATT                 800,00\r\n"
    "\r\n"
    "   BOKSLUTSDISPOSITIONER\r\n"
    "   SUMMA                                           0,00\r\n"
    "\r\n"
    "   SKATTER\r\n"
    "      8995 SKATT                                -100,00\r\n"
    "   SUMMA                                        -100,00\r\n"
    "\r\n"
    " REDOVISAT RESULTAT                                            700,00\r\n"
    "\r\n"
    "\r\n";

// A loss of 1750: the four cost groups, out of account order, make one sum
// for "BRUTTORESULTAT"; 8995 and 9100 are left out.
const std::string kEuBasIncome =
    Head("(EU-BAS-kontoplan)") +
    "   INT\xC4KTER\r\n"
    "      3010 F\xD6RS\xC4LJNING                          2000,00\r\n"
    "\r\n"
    " NETTOOMS\xC4TTNING                                              2000,00\r\n"
    "\r\n"
    "   VARUKOSTNADER\r\n"
    "      4010 INK\xD6P                               -1500,00\r\n"
    "\r\n"
    "   PERSONALKOSTNADER\r\n"
    "      7010 L\xD6NER                               -1200,00\r\n"
    "\r\n"
    "   \xD6VRIGA EXTERNA KOSTNADER\r\n"
    "      5010 LOKALHYRA                            -800,00\r\n"
    "\r\n"
    "   AVSKRIVNINGAR\r\n"
    "      7830 AVSKRIVNING                          -200,00\r\n"
    "\r\n"
    " BRUTTORESULTAT                                              -1700,00\r\n"
    "\r\n"
    "   FINANSIELLA OCH EXTRAORDIN\xC4RA POSTER\r\n"
    "      8310 R\xC4NTEINT\xC4KT                            50,00\r\n"
    "\r\n"
    " RESULTAT EFTER FINANSIELLA OCH EXTRAORDIN\xC4RA POSTER         -1650,00\r\n"
    "\r\n"
    "   BOKSLUTSDISPOSITIONER\r\n"
    "\r\n"
    "   SKATTER\r\n"
    "      8910 SKATT                                -100,00\r\n"
    "\r\n"
    " REDOVISAT RESULTAT                                          -1750,00\r\n"
    "\r\n"
    "\r\n";

// Worked totals in the BAS text: 2000 sales less 1200 purchases gives 800, which passes unchanged
// through every empty group, and tax of 100 brings it to 700. In the EU-BAS text, 2000 less 1500,
// 1200, 800 and 200 gives -1700, interest of 50 gives -1650, and tax of 100 gives -1750.
TEST(IncomeStatement, WritesTheLayoutOfEachChart) {
    // The fixture returned by OpenRaw is a temporary that lives until the end of the full
    // expression, so the ledger it holds stays valid while IncomeStatement runs.
    EXPECT_TRUE(SameBytes(IncomeStatement(OpenRaw(test::BasProfitLedger())->ledger), kBasIncome));
    EXPECT_TRUE(SameBytes(IncomeStatement(OpenRaw(test::EuBasLossLedger())->ledger), kEuBasIncome));
}

// The last group ends at 8998 for BAS and 8989 for EU-BAS; nothing from
// 9000 up is ever listed or counted.
TEST(IncomeStatement, AccountsAboveTheLastGroupAreLeftOut) {
    // chart holds the chart flag handed on to ChartLedger; listed says whether the account number
    // must appear in the report.
    struct Case {
        double chart;
        int account;
        bool listed;
    } const cases[] = {
        {test::kBas, 8998, true},   {test::kBas, 8999, false},   {test::kBas, 9000, false},
        {test::kEuBas, 8989, true}, {test::kEuBas, 8990, false}, {test::kEuBas, 9999, false},
    };
    // The cases sit on each side of each chart's last group end, so moving that end by one in
    // either direction fails one of them.
    for (const Case& c : cases) {
        // The two accounts carry -70 and 70, so the ledger balances; the only thing that changes
        // between cases is which account gets the 70.
        auto fixture = OpenRaw(
            test::ChartLedger(c.chart, {{1930, "BANK", 0, -70}, {c.account, "SKATT", 0, 70}}, 1));
        std::string report = IncomeStatement(fixture->ledger);
        std::string number = std::to_string(c.account);
        // The report is searched for the bare four-digit number, and the account number is
        // streamed with any failure so the failing case can be identified.
        EXPECT_EQ(report.find(number) != std::string::npos, c.listed) << number;
        // A counted account acts as a cost: its 70 enters the result as -70. An account that is
        // left out leaves the result at 0,00. Both lines are padded so that the amount ends in the
        // same column.
        const char* result =
            c.listed ? " REDOVISAT RESULTAT                                            -70,00\r\n"
                     : " REDOVISAT RESULTAT                                              0,00\r\n";
        // The whole report is printed on failure so that the group the account landed in can be
        // seen.
        EXPECT_NE(report.find(result), std::string::npos) << number << "\n" << report;
    }
}

}  // namespace
}  // namespace mivra
