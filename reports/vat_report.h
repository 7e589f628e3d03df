#pragma once
// The basis for the VAT return ("Moms.txt"): the balances of the VAT
// accounts, which lie in other ranges for BAS and for EU-BAS ledgers. The
// report adds nothing up.

#include <string>

#include "ledger/ledger.h"

namespace mivra {

// The exact bytes of the report file. The voucher guard is the caller's.
std::string VatReport(const Ledger& ledger);

}  // namespace mivra
