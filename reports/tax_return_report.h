#pragma once
// "Deklarationsunderlag": the income-tax return (INK2 or NE) field by field
// with the accounts behind each amount, and the checks a bookkeeper runs
// before filing: the balance sheet adds up, the form's rows give the year's
// result, and no account with a balance is left out of the return.

#include <string>

#include "exchange/sru_fields.h"
#include "ledger/ledger.h"

namespace mivra {

// The exact bytes of "Deklarationsunderlag.txt" (Windows-1252, CR LF).
// `id_text` is the organisation number or personnummer as shown, or empty.
std::string TaxReturnReport(const Ledger& ledger, const SruValues& values,
                            const std::string& id_text);

}  // namespace mivra
