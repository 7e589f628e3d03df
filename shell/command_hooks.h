#pragma once
// Where each subsystem joins the main window. The main window calls these in
// this order, so menu items appear in the order the subsystems add them.

#include <string>

namespace mivra {

class MainWindow;

// Arkiv: new ledger, open, close, save, save as, save copy (ledger/).
void InstallLedgerCommands(MainWindow& window);
// Dagbok, Huvudbok and Rapporter lists and reports, Arkiv: export program (reports/).
void InstallReportCommands(MainWindow& window);
// Egenskaper and opening balances (dialogs/).
void InstallDialogCommands(MainWindow& window);
// The entry fields, Rensa, Bokför, Guide, quick postings, Verktyg tools (entry/).
void InstallEntryCommands(MainWindow& window);
// Hjälp, Arkiv: print advice, Verktyg: calculator, Rapporter: SRU visibility (shell/).
void InstallHelpCommands(MainWindow& window);

// The open command after its file dialog: converts an older file set (.rpd)
// and opens the ledger, with every check of "Öppna bokföring...". Also the
// way a ledger handed over from the desktop is opened.
void OpenChosenLedger(MainWindow& window, std::string path);

// Start-up hand-overs to other subsystems.
// Converts older per-year file sets in the program folder; the path of the
// ledger it made, or empty.
std::string ConvertOlderLedgers(MainWindow& window);
// When the last ledger is gone: lets the user choose the ledger to work with,
// creating it when it does not exist; empty when start-up should fall back to
// the practice ledger.
std::string BokSelect(MainWindow& window);
// Whether the entry fields hold a voucher being typed: a text or a row. The
// date alone is none, as it stays after every posting.
bool EntryHoldsVoucher(MainWindow& window);
// Empties the entry fields' text and rows (entry/).
void ClearVoucherRows(MainWindow& window);
// After the main window is shown: the date field and, for a ledger without
// vouchers, the guide.
void EntryStartupShown(MainWindow& window);

}  // namespace mivra
