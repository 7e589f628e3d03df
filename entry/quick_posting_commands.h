#pragma once
// The quick-posting commands of the main window: "Snabbkontering" under
// Dagbok with the items A-J and their shortcuts Ctrl+A ... Ctrl+J (the entry
// fields leave those keys to the window).

namespace mivra {

class MainWindow;

void InstallQuickPostingCommands(MainWindow& window);

}  // namespace mivra
