#pragma once
// The general-ledger reports: the trial balance ("Saldo.txt") and the
// account statements ("Utdrag.txt"). Both return the exact bytes of the
// report file.

#include <string>

#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

// The statement argument that asks for every account in use.
inline constexpr int kAllAccounts = kSettingsSlot;

// Every account in use: opening and closing balance for 1000-2999, the
// balance alone from 3000 up.
std::string TrialBalanceReport(const Ledger& ledger);

// The statement of one account (1000-9999), or of every account in use with
// kAllAccounts, one section after the other. The vouchers are read once
// whatever the number of sections. Fails (with the statements' report
// error) when a voucher cannot be read.
Outcome<std::string> StatementReport(Ledger& ledger, int account);

}  // namespace mivra
