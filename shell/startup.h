#pragma once
// The program's start: folders, settings, the choice of ledger, opening it
// and showing the main window.

#include <string>

namespace mivra {

class MainWindow;

struct StartupOptions {
    std::string command_line;  // the arguments joined by blanks
    std::string candidate_data_folder;
    int splash_ms = 2000;  // tests set 0
};

// Runs start-up on a constructed main window whose folders.program_folder and
// folders.documents_folder are set. False when the program has ended.
bool RunStartup(MainWindow& window, const StartupOptions& options);

}  // namespace mivra
