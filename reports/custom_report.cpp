/*
 * Runs the "Egen rapport" command as a chain of steps. The steps are the voucher guard, a notice,
 * the separator check, the save dialog, a check of the chosen target against the ledger file, and
 * then one write of the whole text. Each step either continues or returns a Failure, and
 * cancelling the dialog ends with Success and writes nothing. The text is one line per account in
 * use: number, padded name, opening balance and balance, separated by semicolons.
 */
#include "reports/custom_report.h"

#include <filesystem>
#include <system_error>

#include "ledger/output_guard.h"
#include "reports/report_frame.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr const char* kTitle = "Egen rapport";
constexpr const char* kFileName = "Rapport.txt";
constexpr char kSeparator = ';';

}  // namespace

std::string CustomReportAmount(double value) {
    // FormatDecimal already writes a rounded zero without a sign; "+" goes
    // only before a debit that shows as one.
    std::string text = FormatDecimal(value);
    // Example: 1000 becomes "+" followed by FormatDecimal's text; a positive value whose text is
    // "0,00" stays unsigned, and a negative value keeps FormatDecimal's own text.
    if (value > 0 && text != "0,00") text.insert(text.begin(), '+');
    return text;
}

std::string CustomReportText(const AccountTable& accounts) {
    std::string out;
    // Accounts are visited in number order, so the lines are sorted by account number; unused
    // accounts leave no line.
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        const AccountRecord& account = accounts.at(n);
        if (!account.InUse()) continue;
        out += std::to_string(n);
        out += kSeparator;
        // The name is padded to a fixed width, so this field can end in blanks.
        out += PadField(account.name, kAccountNameWidth);
        out += kSeparator;
        out += CustomReportAmount(account.opening_balance);
        out += kSeparator;
        out += CustomReportAmount(account.balance);
        out += "\r\n";
    }
    return out;
}

MessageBox CustomReportNotice() {
    return {kTitle,
            "Saldolistan sparas som en textfil med semikolon (;) som avgränsare mellan fälten. "
            "Filen kan läsas och behandlas vidare i kalkylprogram t ex Excel. Tecknen för debet "
            "(+) och kredit (-) skrivs före saldot.",
            Icon::Information, Buttons::Ok};
}

std::optional<Failure> CustomReportSemicolonRefusal(const AccountTable& accounts) {
    // Every account in the range is checked, in use or not, so a semicolon in an unused account's
    // name also refuses the report.
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        // The first name with a semicolon ends the search; the refusal does not name the account.
        if (accounts.at(n).name.find(kSeparator) == std::string::npos) continue;
        return Refusal(kTitle,
                       "Semikolon (;) har använts i beskrivande text för konto. Därför kan "
                       "rapporten inta skapas. Se Handboken för mer information.",
                       Icon::Warning);
    }
    return std::nullopt;
}

std::string CustomReportProposedPath(const std::optional<std::string>& desktop_folder) {
    std::error_code ec;
    // With the error_code overload, is_directory does not throw; an error, a missing folder or an
    // empty string all lead to the bare file name.
    if (desktop_folder && !desktop_folder->empty() &&
        std::filesystem::is_directory(*desktop_folder, ec))
        return (std::filesystem::path(*desktop_folder) / kFileName).string();
    return kFileName;
}

FileDialogRequest CustomReportDialog(const std::string& proposed_path) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.proposed_path = proposed_path;
    // Gives "Rapporter (*.txt) |*.txt": a description, a bar, then the pattern.
    request.filter = std::string("Rapporter (") + "*" + ".txt) |" + "*" + ".txt";
    request.filter_index = 1;
    // An existing file at the chosen path is replaced without a question.
    request.confirm_overwrite = false;
    return request;
}

Failure CustomReportSaveFailure() {
    // Nothing in the ledger depends on this file, so a failed save is no
    // reason to end the program and lose the voucher being typed.
    return Refusal("Felmeddelande",
                   "Det gick inte att spara. Kontrollera att enheten Du vill spara till är "
                   "klar. Du kan inte spara filen om den redan används av ett annat program. "
                   "Bokföringsboken är inte påverkad; försök igen eller välj en annan plats.",
                   Icon::Warning);
}

Status RunCustomReport(const Ledger& ledger, UserInterface& ui, FileLayer& files,
                       const std::optional<std::string>& desktop_folder) {
    // The guard comes first, so nothing is shown when the voucher state refuses the report. The
    // notice comes before the separator check, so it is shown even when that check then refuses.
    if (auto refusal = ReportVoucherGuard(ledger.next_voucher_no)) return *refusal;
    (void)ui.ShowMessage(CustomReportNotice());
    // The check runs after the notice and before the dialog, so a refusal here never opens the
    // save dialog.
    if (auto refusal = CustomReportSemicolonRefusal(ledger.accounts)) return *refusal;
    std::optional<std::string> path =
        ui.ChooseFile(CustomReportDialog(CustomReportProposedPath(desktop_folder)));
    if (!path) return Success();
    // The chosen path is checked against the ledger's own path before anything is written; the
    // refusal text is shown under "Felmeddelande".
    if (auto refusal = OutputTargetRefusal(*path, ledger.ledger_path, files)) {
        return Refusal("Felmeddelande", *refusal);
    }
    // The whole text is built in memory and written in one call; a failed write returns the save
    // failure.
    if (!WriteWholeFile(files, *path, CustomReportText(ledger.accounts)))
        return CustomReportSaveFailure();
    return Success();
}

}  // namespace mivra
