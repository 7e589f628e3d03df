#pragma once
// Copying a whole ledger file, for "Spara bokföringen som..." and
// "Spara kopia av bokföringen som...".

#include <string>

#include "platform/file_layer.h"

namespace mivra {

// Copies `from` to `to`, replacing a file there. The bytes go to a temporary
// file beside `to` that is synced and renamed into place, so a copy that
// fails leaves whatever was at `to` as it was. Refuses to copy a file onto
// itself (the same file under any spelling). False on any failure.
[[nodiscard]] bool CopyLedgerFile(FileLayer& files, const std::string& from, const std::string& to);

// Carries every file and folder kept beside ledger `from` (ledger/ledger_paths.h:
// settings, VAT codes, SRU fields, bank rules and lines already posted, column
// mappings, history, underlag) to ledger `to`, each file through the atomic
// writer. In the underlag folder a file already there under its SHA-256 name
// is the same file and is kept; the index comes last. A file `from` lacks is
// removed at `to`: callers move another ledger's files aside first, so only
// an earlier copy's are. False on any failure.
[[nodiscard]] bool CopyLedgerCompanions(FileLayer& files, const std::string& from,
                                        const std::string& to);

}  // namespace mivra
