#pragma once
// Naming a ledger and, when it does not exist yet, creating it and filling it
// from last year's: the start-up choice (BokSelect) and "Öppna ny bokföring...".

#include <string>

namespace mivra {

class MainWindow;

enum class NewLedgerEntry {
    Startup,  // BokSelect: returns the path; start-up opens it
    Command,  // the menu command: ends with the ledger open
};

// The notice before a ledger is created (UTF-8).
std::string NewLedgerNotice(const std::string& path);

// The path start-up is to open (empty when the user picked the new ledger as
// its own import source, or when the program has ended); always empty for
// the command, which opens the ledger itself.
std::string RunNewLedger(MainWindow& window, NewLedgerEntry entry);

}  // namespace mivra
