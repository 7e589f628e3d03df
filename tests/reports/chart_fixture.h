#pragma once
// Ledgers for the VAT, balance, income and SRU report tests: a chart given
// as accounts with their opening and current balances, and vouchers that
// produce exactly those balances, so the ledger opens without repairs.

#include <string>
#include <vector>

#include "support/ledger_fixture.h"

namespace mivra::test {

inline constexpr double kBas = 0;
inline constexpr double kEuBas = 1;

struct ChartAccount {
    int number;
    std::string name;  // Windows-1252
    double opening;
    double balance;
};

// Business name "Testfirman AB", fiscal year 150101-151231 and `vouchers`
// posted vouchers (enough rows to reach every balance; the rest are empty).
RawLedger ChartLedger(double chart_flag, const std::vector<ChartAccount>& accounts,
                      int vouchers = 41);

// A BAS ledger with a profit: VAT accounts in and just outside 1470-1479 and
// 2410-2439, an asset with a credit balance, empty liability groups,
// account 8995 and account 9100.
RawLedger BasProfitLedger();

// An EU-BAS ledger with a loss: VAT accounts in and just outside 2610-2649,
// a liability with a debit balance, an empty reserves group, a cost in
// every cost group, account 8995 and account 9100.
RawLedger EuBasLossLedger();

}  // namespace mivra::test
