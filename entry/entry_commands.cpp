#include "shell/command_hooks.h"
#include "shell/main_window.h"

namespace mivra {

void InstallEntryCommands(MainWindow&) {}

void EntryStartupShown(MainWindow&) {}

}  // namespace mivra
