#include "shell/command_hooks.h"
#include "shell/main_window.h"

namespace mivra {

void InstallReportCommands(MainWindow&) {}

}  // namespace mivra
