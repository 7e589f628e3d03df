#pragma once
// The balance sheet ("Balans.txt"): assets and liabilities with equity in
// groups, each account with its opening and current balance, group sums,
// section totals and the year's result. BAS and EU-BAS ledgers have layouts
// of their own.

#include <string>

#include "ledger/ledger.h"

namespace mivra {

// The result of the year as the balance report shows it: the negated sum of
// the balances of every account in use from 3000 to 9999, so a profit is
// positive. Accounts above 8989 count here, unlike in the income statement.
double BalanceYearResult(const Ledger& ledger);

// The exact bytes of the report file. The voucher guard is the caller's.
std::string BalanceReport(const Ledger& ledger);

}  // namespace mivra
