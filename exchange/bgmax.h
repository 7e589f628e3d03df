#pragma once
// Bankgirot's BgMax: the incoming payments of a bankgiro number in 80-byte
// records (ISO-8859-1). Each payment (20) and deduction (21) becomes one line
// dated its deposit's (15) day. The banks stop delivering it at the end of
// November 2026, but the year's books still hold such files.

#include <string_view>

#include "exchange/bank_lines.h"

namespace mivra {

// A record that is not 80 characters, of a kind BgMax does not have, or with
// a broken number is refused with its line; the file's counts and deposit
// sums that do not add up are notes.
[[nodiscard]] Outcome<BankStatement> ReadBgMax(std::string_view bytes);

}  // namespace mivra
