#pragma once
// The file dialogs of the ledger commands: asked through the window's UI, a
// relative name taken as one in the program folder.

#include <optional>
#include <string>

#include "platform/services.h"

namespace mivra {

class MainWindow;

inline constexpr const char* kLedgerFilter = "Bokföringsbok (*.bok)|*.bok";

// The chosen path, or nothing when the user cancelled.
std::optional<std::string> ChooseLedgerFile(MainWindow& window, const FileDialogRequest& request);

// A dialog for ledger files (*.bok) of the given kind with `proposed` filled in.
FileDialogRequest LedgerFileRequest(FileDialogRequest::Kind kind, const std::string& proposed);

}  // namespace mivra
