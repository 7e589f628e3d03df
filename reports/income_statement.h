#pragma once
// The income statement ("Resultat.txt"): income and expense accounts in
// groups with their sums and the running result down to "REDOVISAT
// RESULTAT". BAS and EU-BAS ledgers have layouts of their own; accounts
// above the last group (8998 for BAS, 8989 for EU-BAS) are left out.

#include <string>

#include "ledger/ledger.h"

namespace mivra {

// The exact bytes of the report file. The voucher guard is the caller's.
std::string IncomeStatement(const Ledger& ledger);

}  // namespace mivra
