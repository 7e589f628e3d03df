#pragma once
// What every report file shares: its fixed name in the data folder, the
// header lines, the check that a voucher is posted, the failure message,
// writing the file and handing it to the export program.
//
// A report command runs as: guard (when the report needs a voucher), build
// the bytes, PublishReport. Any failure of the last step is ReportError of
// the report's kind, which the window shows with ShowReportError.

#include <optional>
#include <string>
#include <string_view>

#include "ledger/records.h"
#include "platform/file_layer.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

class ColumnWriter;

enum class ReportKind {
    AccountList,   // "Konto.txt"
    VoucherList,   // "Ver.txt"
    TrialBalance,  // "Saldo.txt"
    Statements,    // "Utdrag.txt"
    Vat,           // "Moms.txt"
    Balance,       // "Balans.txt"
    Income,        // "Resultat.txt"
    Sru,           // "Sru.txt"
    VatReturn,     // "Momsdeklaration.txt"
    TaxReturn,     // "Deklarationsunderlag.txt"
    History,       // "Historik.txt"
};
inline constexpr ReportKind kAllReportKinds[] = {
    ReportKind::AccountList, ReportKind::VoucherList, ReportKind::TrialBalance,
    ReportKind::Statements,  ReportKind::Vat,         ReportKind::Balance,
    ReportKind::Income,      ReportKind::Sru,         ReportKind::VatReturn,
    ReportKind::TaxReturn,   ReportKind::History,
};

// The file name in the data folder ("Saldo.txt").
std::string_view ReportFileName(ReportKind kind);
// The word the failure message names the report by ("saldolista", "Momsrapport").
std::string_view ReportWord(ReportKind kind);
// Whether the report is refused while no voucher is posted.
bool ReportRequiresVoucher(ReportKind kind);
// data_folder joined with the report's file name.
std::string ReportFilePath(const std::string& data_folder, ReportKind kind);

// ---- Header lines (Windows-1252). Each ends its line. -------------------

// "RÄKENSKAPSÅR 070101-071231" at column 2.
void WriteFiscalYearLine(ColumnWriter& w, const LedgerProperties& properties);
// Form A, only when a voucher is posted:
// "FRÅN OCH MED VER. 1 TILL OCH MED VER.  41 ".
void WriteVoucherRangeA(ColumnWriter& w, int next_voucher_no);
// Form B, only when a voucher is posted: "TILL OCH MED VERIFIKATION  41 ".
void WriteVoucherRangeB(ColumnWriter& w, int next_voucher_no);
// Form C, always: "FR.O.M VER. 1  T.O.M VER. 41".
void WriteVoucherRangeC(ColumnWriter& w, int next_voucher_no);
// 68 "-" at column 2.
void WriteRuleLine(ColumnWriter& w);

// ---- Refusals and failures (UTF-8 message boxes) -----------------------

// Nothing when a voucher is posted; otherwise the "Inga verifikationer har
// bokförts." notice, after which the report stops and writes nothing.
std::optional<Failure> ReportVoucherGuard(int next_voucher_no);

// The report failure message: "Ett fel uppstod vid visning av <word>. ...".
Failure ReportError(ReportKind kind);
std::string ReportErrorText(std::string_view word);
void ShowReportError(UserInterface& ui, ReportKind kind);

// ---- The file and the hand-off -----------------------------------------

// Replaces `path` with exactly these bytes through the atomic writer: on any
// failure the old file is as it was.
[[nodiscard]] bool WriteWholeFile(FileLayer& files, const std::string& path,
                                  std::string_view bytes);

// The ExportProgram values with a meaning of their own.
inline constexpr std::string_view kTextvyExportProgram = "textvy.exe";
inline constexpr std::string_view kNotepadExportProgram = "notepad.exe";

// The viewer program beside this program's own file.
std::string TextvyProgramPath(const std::string& program_folder);

// Starts the export program on a closed report file, without waiting:
// "textvy.exe" (any letter case) is the Textvy program in program_folder,
// "notepad.exe" the desktop's default program for text files, anything else
// a program path. The report's path is passed as one argument of an argument
// list, never through a shell, so blanks and shell characters in either path
// are harmless. False when the program could not be started.
[[nodiscard]] bool HandOverReport(ProgramLauncher& launcher, const std::string& export_program,
                                  const std::string& program_folder,
                                  const std::string& report_path);

// Where report files go and who gets them.
struct ReportTarget {
    std::string data_folder;
    std::string export_program = std::string(kTextvyExportProgram);
    std::string program_folder;
};

// Writes the report file of `kind` into the data folder and hands it over.
// The failure is ReportError(kind); the ledger and all state stay as they were.
[[nodiscard]] Status PublishReport(FileLayer& files, ProgramLauncher& launcher,
                                   const ReportTarget& target, ReportKind kind,
                                   std::string_view bytes);

// ---- "Exportera till..." ------------------------------------------------

// The text editors of the usual desktops, in the order "Exportera till..."
// offers those that are installed.
inline constexpr std::string_view kTextEditors[] = {
    "gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed", "featherpad",
};

// The command that chooses the ExportProgram: Textvy, an installed text
// editor, or any other program through the file dialog, which is confirmed
// and tried. Returns the ExportProgram after the command (the current one
// when the user cancelled or chose a path that does not exist). Failures are
// silent.
std::string ChooseExportProgram(UserInterface& ui, ProgramLauncher& launcher,
                                const std::string& current_export_program,
                                const std::string& program_folder);

}  // namespace mivra
