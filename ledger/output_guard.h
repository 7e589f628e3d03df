#pragma once
// Every output the user names (a report file, an export, an upload file, a
// text saved from the viewer) passes here first: a ledger is never written
// over by accident, whether the name is the open ledger's own or any other
// file that is a ledger.

#include <optional>
#include <string>

#include "platform/file_layer.h"

namespace mivra {

// Nothing when `target` may be written; else the Swedish refusal (UTF-8).
// Refused: the open ledger itself (by file identity, however the path is
// spelt; `ledger_path` may be empty) and any existing file that starts with
// the ledger identification text.
std::optional<std::string> OutputTargetRefusal(const std::string& target,
                                               const std::string& ledger_path,
                                               FileLayer& files = DiskFiles());

}  // namespace mivra
