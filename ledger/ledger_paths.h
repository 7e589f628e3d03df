#pragma once
// The name rules the ledger commands apply to the paths the user picks.
// Paths are UTF-8, as the file dialogs and the file system give them.

#include <string>
#include <string_view>
#include <vector>

namespace mivra {

// A relative name refers to the program folder, which the older program made
// the current folder after every file dialog.
std::string ResolveInFolder(const std::string& folder, const std::string& path);

// Whether the path is longer than the extension and ends in it, compared in
// upper case (".bok" accepts "Kopia.BOK"; the extension alone is refused).
bool HasExtension(std::string_view path, std::string_view extension);

// True when both paths name one existing file, however they are spelt
// (".." parts, links). Paths that name no file are never the same file.
bool SameFile(const std::string& a, const std::string& b);

// "<ledger path without .bok><ending>": how every file beside a ledger is
// named, so that they all follow the ledger when it is named differently.
std::string SidePath(const std::string& ledger_path, std::string_view ending);

// Every file and folder that belongs to the ledger at `ledger_path` besides
// the ledger itself: its settings, VAT codes, SRU fields, bank rules, bank
// lines already posted, CSV column mappings, history and underlag folder.
// A new ledger must start without any of them.
std::vector<std::string> LedgerSidePaths(const std::string& ledger_path);

}  // namespace mivra
