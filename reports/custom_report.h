#pragma once
// "Egen rapport": the trial balance as a semicolon-separated file for a
// spreadsheet, saved where the user chooses. Not a report file of the data
// folder and not handed to the export program.

#include <optional>
#include <string>

#include "ledger/ledger.h"
#include "platform/file_layer.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

// One line per account in use: number;name (13 characters);opening;balance,
// each amount with "+" before a debit, "-" before a credit and no sign when
// it rounds to 0,00. Every line ends in CR LF.
std::string CustomReportText(const AccountTable& accounts);

// A balance field: "+1000,00", "-125,00", "0,00".
std::string CustomReportAmount(double value);

// The notice shown before the file is chosen.
MessageBox CustomReportNotice();

// The refusal when an account name holds the field separator.
std::optional<Failure> CustomReportSemicolonRefusal(const AccountTable& accounts);

// "Rapport.txt" in the user's desktop folder when that folder exists,
// otherwise "Rapport.txt" alone (the dialog's current folder).
std::string CustomReportProposedPath(const std::optional<std::string>& desktop_folder);

// The save dialog: the proposed name, one "Rapporter (*.txt) " entry, and no
// question before an existing file is replaced.
FileDialogRequest CustomReportDialog(const std::string& proposed_path);

// The message after which the program ends: the file could not be written.
Failure CustomReportSaveFailure();

// The whole command: voucher guard, notice, separator check, save dialog,
// the file. Cancelling is a success that writes nothing. The failure is a
// refusal to show, or the fatal CustomReportSaveFailure after which the
// program ends.
[[nodiscard]] Status RunCustomReport(const Ledger& ledger, UserInterface& ui, FileLayer& files,
                                     const std::optional<std::string>& desktop_folder);

}  // namespace mivra
