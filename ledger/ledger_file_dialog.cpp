/*
 * Builds the ledger file dialogs and runs them through the window's UI, resolving any relative
 * name the user gives against the program folder; cancelling yields nothing.
 */
#include "ledger/ledger_file_dialog.h"

#include "ledger/ledger_paths.h"
#include "shell/main_window.h"

namespace mivra {

std::optional<std::string> ChooseLedgerFile(MainWindow& window, const FileDialogRequest& request) {
    auto chosen = window.services().ui.ChooseFile(request);
    if (!chosen) return std::nullopt;
    return ResolveInFolder(window.folders.program_folder, *chosen);
}

FileDialogRequest LedgerFileRequest(FileDialogRequest::Kind kind, const std::string& proposed) {
    FileDialogRequest request;
    request.kind = kind;
    request.proposed_path = proposed;
    request.filter = kLedgerFilter;
    request.filter_index = 1;
    return request;
}

}  // namespace mivra
