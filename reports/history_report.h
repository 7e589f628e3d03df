#pragma once
// The report "Behandlingshistorik": the ledger's history as a text for
// Textvy, one event a line, oldest first.

#include <string>

#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

// Windows-1252 bytes, CR LF; a failure when the history cannot be read.
[[nodiscard]] Outcome<std::string> HistoryReport(const Ledger& ledger,
                                                 FileLayer& files = DiskFiles());

}  // namespace mivra
