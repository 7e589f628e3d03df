/*
 * Builds RawLedger fixtures from a list of chart accounts. ChartLedger sets the chart flag, fixed
 * business properties and each account's opening and current balance. It then posts vouchers whose
 * rows carry each account's change, so replaying them reaches the given balances. The vouchers are
 * padded with empty ones up to the requested count. BasProfitLedger and EuBasLossLedger are two
 * fixed charts built through it.
 */
#include "chart_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mivra::test {

namespace {
// Rows are packed into vouchers at most this many at a time; for example, 14 accounts with a
// nonzero change give two vouchers of 10 and 4 rows.
constexpr std::size_t kRowsPerVoucher = 10;
}  // namespace

RawLedger ChartLedger(double chart_flag, const std::vector<ChartAccount>& accounts, int vouchers) {
    RawLedger raw;
    raw.SetChartFlag(chart_flag);
    raw.SetProperties("Testfirman AB", 150101, 151231);
    // The reports read balances only; a voucher here need not balance on
    // its own, it only has to move each account to its balance.
    std::vector<RawVoucher> posted;
    for (const ChartAccount& a : accounts) {
        raw.SetAccount(a.number, a.name, a.opening, a.balance);
        // The change is what the account's row must carry; an account whose balance equals its
        // opening gets no row and takes no room in a voucher.
        double change = a.balance - a.opening;
        if (std::fabs(change) < 0.0005) continue;
        // A new voucher is started when none exists yet or when the last one already holds
        // kRowsPerVoucher rows.
        if (posted.empty() || posted.back().rows.size() == kRowsPerVoucher)
            posted.push_back({150301, "R\xD6RELSE", {}, {}});
        posted.back().rows.emplace_back(a.number, change);
    }
    // EXPECT_LE records a failure but does not stop the function, so a ledger with more vouchers
    // than asked is still returned.
    EXPECT_LE(static_cast<int>(posted.size()), vouchers) << "too few vouchers for the balances";
    while (static_cast<int>(posted.size()) < vouchers) posted.push_back({150302, "TOM", {}, {}});
    // Vouchers are added in posting order: the ones carrying rows first, then the empty padding.
    for (const RawVoucher& v : posted) raw.AddVoucher(v);
    return raw;
}

RawLedger BasProfitLedger() {
    // Eleven accounts have a nonzero change (2420 and 2910 do not), so with the default of 41 this
    // gives one voucher of 11 rows... correction: 10 rows fill the first voucher and 1 row goes to
    // a second, followed by 39 empty vouchers.
    return ChartLedger(kBas, {
                                 {1470,
                                  "ING\xC5"
                                  "ENDE MOMS",
                                  0, 250},
                                 {1480, "F\xD6RSKOTT", 0, 10},
                                 {1910, "KASSA", 1000, 2390},
                                 {1930, "BANK", 0, -200},
                                 {2410,
                                  "UTG\xC5"
                                  "ENDE MOMS",
                                  0, -500},
                                 {2420, "UTG MOMS 12", 0, 0},
                                 {2440, "LEVSKULD", 0, -300},
                                 {2910, "EGET KAPITAL", -1000, -1000},
                                 {3010, "F\xD6RS\xC4LJNING", 0, -2000},
                                 {4010, "INK\xD6P", 0, 1200},
                                 {8995, "SKATT", 0, 100},
                                 {9100, "\xD6VRIGT", 0, 50},
                             });
}

RawLedger EuBasLossLedger() {
    // Fourteen accounts have a nonzero change (1510, 2010, 2609 and 2650 do not), so this gives
    // vouchers of 10 and 4 rows, followed by 39 empty ones under the default of 41.
    return ChartLedger(kEuBas, {
                                   {1220, "INVENTARIER", 0, 1000},
                                   {1510, "KUNDFORDRAN", 0, 0},
                                   {1930, "BANK", 5000, 3150},
                                   {2010, "EGET KAPITAL", -5000, -5000},
                                   {2440, "LEVSKULD", 0, -1000},
                                   {2609, "MOMS X", 0, 0},
                                   {2610, "UTG MOMS 25", 0, -500},
                                   {2640, "ING MOMS", 0, 250},
                                   {2650, "MOMSREDOV", 0, 0},
                                   {3010, "F\xD6RS\xC4LJNING", 0, -2000},
                                   {4010, "INK\xD6P", 0, 1500},
                                   {5010, "LOKALHYRA", 0, 800},
                                   {7010, "L\xD6NER", 0, 1200},
                                   {7830, "AVSKRIVNING", 0, 200},
                                   {8310, "R\xC4NTEINT\xC4KT", 0, -50},
                                   {8910, "SKATT", 0, 100},
                                   {8995, "SKATT X", 0, 300},
                                   {9100, "\xD6VRIGT", 0, 50},
                               });
}

}  // namespace mivra::test
