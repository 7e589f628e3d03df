#pragma once
// The journal lists: the chart of accounts ("Konto.txt") and the voucher
// list ("Ver.txt"). Both return the exact bytes of the report file; the
// window command and mivra-cli write them unchanged.

#include <string>

#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

// Every account in use with its number and name. Each account line is left
// open, so the last one has no line end.
std::string AccountListReport(const Ledger& ledger);

// The vouchers from `first_voucher` to the last one posted, with the names
// the accounts have now. Fails (with the voucher list's report error) when
// a voucher cannot be read. The voucher guard is the caller's.
Outcome<std::string> VoucherListReport(Ledger& ledger, int first_voucher);

}  // namespace mivra
