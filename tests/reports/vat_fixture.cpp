/*
 * Builds the raw ledgers the VAT tests open. VatLedger adds each voucher in the order given and
 * sums every row's amount per account. It then writes each listed account with that sum as its
 * balance, so the accounts agree with the vouchers. SmallVatLedger hands it a fixed chart and
 * seven vouchers.
 */
#include "reports/vat_fixture.h"

#include <map>

namespace mivra::test {

RawLedger VatLedger(const std::vector<VatAccount>& accounts,
                    const std::vector<RawVoucher>& vouchers, double chart_flag) {
    RawLedger raw;
    raw.SetChartFlag(chart_flag);
    raw.SetProperties("Testfirman AB", 150101, 151231);
    std::map<int, double> balance;
    for (const RawVoucher& v : vouchers) {
        raw.AddVoucher(v);
        for (auto [account, amount] : v.rows) balance[account] += amount;
    }
    // An account with no rows reads 0 from the map, and rows on an account left out of `accounts`
    // are summed but never written.
    for (const VatAccount& a : accounts) raw.SetAccount(a.number, a.name, 0, balance[a.number]);
    return raw;
}

RawLedger SmallVatLedger() {
    return VatLedger(
        {{1930, "BANK"},
         {2610, "UTG MOMS 25"},
         {2614, "UTG MOMS EU"},
         {2620, "UTG MOMS 12"},
         {2640,
          "ING\xC5"
          "ENDE MOMS"},
         {3010, "F\xD6RS\xC4LJNING"},
         {3108, "F\xD6RS EU"},
         {3911, "HYRESINT\xC4KT"},
         {4010, "INK\xD6P"},
         {4515, "INK\xD6P EU"}},
        {
            {150101, "F\xD6RSTA DAGEN", {{1930, 112}, {3010, -100}, {2620, -12}}, {}},
            {150105, "F\xD6RS\xC4LJNING", {{1930, 1250.60}, {3010, -1000.48}, {2610, -250.12}}, {}},
            {150215, "EU-INK\xD6P", {{4515, 1000}, {2614, -250}, {2640, 250}, {1930, -1000}}, {}},
            {150220, "HYRA", {{1930, 500}, {3911, -500}}, {}},
            {150225, "EU-F\xD6RS", {{1930, 800}, {3108, -800}}, {}},
            {150331, "INK\xD6P", {{4010, 400}, {2640, 100}, {1930, -500}}, {}},
            {150401, "APRIL", {{1930, 125}, {3010, -100}, {2610, -25}}, {}},
        });
}

}  // namespace mivra::test
