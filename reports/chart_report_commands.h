#pragma once
// The financial reports of the Rapporter menu: "Momsrapport",
// "Momsdeklaration...", "Inkomstdeklaration..." (the income-tax return of
// every fiscal year), "Balansrapport", "Resultatrapport" and, below its
// separator, the old "SRU-rapport" (`mnu_sru`). The main window shows and hides the SRU item and
// its separator for the ledger's fiscal year; this file only creates them.

namespace mivra {

class MainWindow;

// Adds the four commands to the Rapporter menu: the first three before
// "Egen rapport" when that item is there, the SRU report last.
void InstallChartReportCommands(MainWindow& window);

// The SRU command: the voucher and chart refusals, the notice that it may
// take a while, then the report like any other.
void SruReportCommand(MainWindow& window);

}  // namespace mivra
