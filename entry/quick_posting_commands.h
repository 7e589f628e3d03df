#pragma once
// The quick-posting commands of the main window: "Snabbkontering" under
// Dagbok with the items A-J and their shortcuts Ctrl+A ... Ctrl+J (the entry
// fields leave those keys to the window).

#include "ledger/records.h"

namespace mivra {

class MainWindow;

void InstallQuickPostingCommands(MainWindow& window);

// What the entry fields are given a posted voucher for.
enum class EntryUse {
    Repeat,  // to post again as it is: balanced, Bokför takes the focus
    Rework,  // to write the right voucher from: the focus on the text, so
             // that Enter cannot post the rows just corrected once more
};

// Puts a posted voucher's text and rows into the entry fields as a new
// voucher (the date stays), asking first when the fields hold one being
// typed. False when the user kept what was there.
bool PutVoucherInEntry(MainWindow& window, const VoucherRecord& voucher, EntryUse use);

// Raises the main window above the other windows and gives it the focus.
void BringEntryForward(MainWindow& window);

}  // namespace mivra
