#pragma once
// A ledger as an SIE file of type 4E: the fiscal year with its chart, opening
// and closing balances and every voucher, for an accountant, an auditor or a
// year-end program.

#include <map>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

struct SieExportOptions {
    CalendarDate today;  // #GEN
    std::string org_nr;  // "NNNNNN-NNNN" or empty (then no #ORGNR)
    // When given, gets each text that PC8 cannot hold whole and that the file
    // therefore carries with a '?': "konto 6570 (AVGIFT €)", "verifikation
    // 12 (...)" (UTF-8).
    std::vector<std::string>* unwritable = nullptr;
};

// The whole file's bytes (CP437, CR LF). Reads every voucher of the open
// ledger; fails only when a voucher cannot be read.
[[nodiscard]] Outcome<std::string> SieExport(Ledger& ledger, const SieExportOptions& options);
// The same with an #SRU record (the income-tax return's field) for each
// account in use that `sru` names.
[[nodiscard]] Outcome<std::string> SieExport(Ledger& ledger, const SieExportOptions& options,
                                             const std::map<int, int>& sru);

// What the user is told of the texts in `unwritable` (UTF-8), at most ten of
// them named.
std::string SieUnwritableText(const std::vector<std::string>& unwritable);

// "Bok 2026.bok" gives "Bok 2026.se", in the same folder.
std::string ProposedSieExportPath(const std::string& ledger_path);

}  // namespace mivra
