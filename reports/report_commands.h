#pragma once
// The report commands of the main window: Dagbok (Kontolista,
// Verifikationslista), Huvudbok (Saldolista, Kontoutdrag..., Kontoutdrag
// samtliga), Rapporter (Egen rapport and the financial reports) and Arkiv:
// "Exportera till...". InstallReportCommands (shell/command_hooks.h) adds them.

#include <functional>
#include <string>

#include "ledger/ledger.h"
#include "platform/outcome.h"
#include "reports/report_frame.h"

namespace mivra {

class MainWindow;

// Where the main window's report files go and who gets them.
ReportTarget ReportTargetOf(const MainWindow& window);

// One report command: the voucher guard when the kind needs a voucher, then
// with the hourglass pointer the report's bytes, the file in the data folder
// and the hand-off. Refusals and failures are shown; a failure of the file
// or the hand-off is the report's ShowReportError. Nothing happens when no
// ledger is open.
void RunReportCommand(MainWindow& window, ReportKind kind,
                      const std::function<Outcome<std::string>(Ledger&)>& build);

}  // namespace mivra
