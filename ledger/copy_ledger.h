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

// Carries the files kept beside a ledger ("<name>.bok.ini", "<name>.moms" and
// "<name>.sru") from ledger `from` to ledger `to`, each through the atomic writer. One that
// `from` lacks is removed at `to`, so the copy never picks up another
// ledger's settings. False on any failure.
[[nodiscard]] bool CopyLedgerCompanions(FileLayer& files, const std::string& from,
                                        const std::string& to);

}  // namespace mivra
