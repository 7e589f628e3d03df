#pragma once
// ISO 20022 bank-to-customer statements (camt.053) and debit/credit
// notifications (camt.054), versions 001.02 to 001.08 and later: Swedish
// banks deliver both the old and the new layouts side by side.

#include <string_view>

#include "exchange/bank_lines.h"

namespace mivra {

// Every Stmt (Ntfctn) of the file. Elements are matched by their local name
// in the camt namespace, whatever prefix the bank chose. Broken XML is
// refused with its line.
[[nodiscard]] Outcome<BankStatement> ReadCamt(std::string_view bytes);

}  // namespace mivra
