#include <filesystem>

#include "ledger/create_ledger.h"
#include "shell/command_hooks.h"
#include "shell/main_window.h"

namespace mivra {

void InstallLedgerCommands(MainWindow&) {}

std::string ConvertOlderLedgers(MainWindow&) { return {}; }

std::string BokSelect(MainWindow& window, const std::string& proposed_path) {
    std::string proposed = proposed_path;
    if (proposed.size() < 4 || proposed.substr(proposed.size() - 4) != ".bok") proposed += ".bok";
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.proposed_path = proposed;
    request.filter = "Bokföringsbok (*.bok)|*.bok";
    auto chosen = window.services().ui.ChooseFile(request);
    if (!chosen) {
        window.EndNow();
        return {};
    }
    std::error_code ec;
    if (std::filesystem::exists(*chosen, ec)) return *chosen;
    window.Ask({"Meddelande", "Mivra skapar nu bokföringsboken.", Icon::Information, Buttons::Ok});
    CreateContext ctx{window.services().files, window.services().ui, window.folders.program_folder,
                      window.folders.documents_folder, window.services().clock.Today()};
    auto created = CreateLedger(ctx, *chosen);
    if (!created) {
        window.HandleFailure(created.failure());
        return {};
    }
    return *chosen;
}

}  // namespace mivra
