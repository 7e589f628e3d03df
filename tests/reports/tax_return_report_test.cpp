// The checks at the foot of the income-tax return's report: why assets and
// equity with liabilities differ, when they do.
#include "reports/tax_return_report.h"

#include <gtest/gtest.h>

#include <map>

#include "exchange/sru_fields.h"

namespace mivra {
namespace {

using Balances = std::map<int, double>;

// Builds an empty ledger with a fiscal year and the given balances, then renders the report from
// the SRU fields computed for that return kind; accounts.at throws for any account the new ledger
// lacks.
std::string ReportOf(SruReturn kind, const Balances& balances) {
    Ledger ledger;
    ledger.properties.fiscal_start = 260101;
    ledger.properties.fiscal_end = 261231;
    for (auto [account, balance] : balances) ledger.accounts.at(account).balance = balance;
    return TaxReturnReport(ledger, ComputeSru(ledger, kind, {}, {}), "556677-8899");
}

// The balances are chosen to produce each cause: öre dropped across several fields, a result
// booked only on 3010, or an amount on 1670, which has no field.
TEST(TaxReturnReport, TheDifferenceIsExplainedByItsCause) {
    const std::string ore = "(Skillnaden kommer av att varje f\xE4lt tar bort sina \xF6ren.)";
    const std::string result =
        "(Skillnaden \xE4r \xE5rets resultat, som inte \xE4r bokf\xF6rt mot "
        "eget kapital.)";
    const std::string unmapped =
        "(Skillnaden \xE4r inte \xE5rets resultat: se Konton utan f\xE4lt.)";
    struct Case {
        const char* what;
        SruReturn kind;
        Balances balances;
        std::string note;  // empty: no difference, no note
    } const cases[] = {
        {"balanced in kronor", SruReturn::Ink2, {{1930, 1000}, {2081, -1000}}, ""},
        {"öre dropped field by field, result booked",
         SruReturn::Ink2,
         {{1930, 1000.90}, {1510, 500.90}, {2081, -1001.80}, {2440, -500}},
         ore},
        {"öre dropped in NE",
         SruReturn::Ne,
         {{1930, 700.70}, {1910, 300.70}, {2010, -1001.40}},
         ""},
        {"result not booked", SruReturn::Ink2, {{1930, 10000}, {3010, -10000}}, result},
        {"result with öre not booked",
         SruReturn::Ink2,
         {{1930, 5000.60}, {1510, 5000.60}, {3010, -10001.20}},
         result},
        {"account without a field", SruReturn::Ink2, {{1670, 1000}, {2081, -1000}}, unmapped},
    };
    for (const Case& c : cases) {
        const std::string report = ReportOf(c.kind, c.balances);
        // All three notes are searched in every case, so an unexpected note fails just like a
        // missing one; the NE case with öre must show none.
        for (const std::string& note : {ore, result, unmapped}) {
            EXPECT_EQ(report.find(note) != std::string::npos, note == c.note) << c.what << "\n"
                                                                              << report;
        }
    }
}

}  // namespace
}  // namespace mivra
