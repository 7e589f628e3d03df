/*
 * Provides what every report file shares. A per-kind table gives the file name, the word used in
 * failure messages and whether a posted voucher is required. The file adds the header lines
 * written through ColumnWriter, the failure message, and the two-step publish that writes the file
 * atomically and then hands it to the export program. The export-program setting is either one of
 * two sentinel names, compared without regard to letter case, or a program path; HandOverReport,
 * TryExportProgram and ChooseExportProgram all read it that way.
 */
#include "reports/report_frame.h"

#include "platform/atomic_file.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "reports/column_writer.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

namespace fs = std::filesystem;

constexpr int kHeaderColumn = 2;
constexpr std::size_t kRuleWidth = 68;

struct ReportInfo {
    std::string_view file_name;
    std::string_view word;
    bool requires_voucher;
};

// One switch supplies each kind's file name, failure word and voucher requirement, and the three
// public accessors read from it, so a new kind needs a case here. A value outside the enumerators
// gets empty strings and no requirement.
ReportInfo Info(ReportKind kind) {
    switch (kind) {
        case ReportKind::AccountList:
            return {"Konto.txt", "kontolista", false};
        case ReportKind::VoucherList:
            return {"Ver.txt", "verifikationslista", true};
        case ReportKind::TrialBalance:
            return {"Saldo.txt", "saldolista", false};
        case ReportKind::Statements:
            return {"Utdrag.txt", "kontoutdrag", false};
        case ReportKind::Vat:
            return {"Moms.txt", "Momsrapport", true};
        case ReportKind::Balance:
            return {"Balans.txt", "balansrapport", true};
        case ReportKind::Income:
            return {"Resultat.txt", "resultatrapport", true};
        case ReportKind::Sru:
            return {"Sru.txt", "SRU-rapport", true};
        case ReportKind::VatReturn:
            return {"Momsdeklaration.txt", "momsdeklarationen", false};
        case ReportKind::TaxReturn:
            return {"Deklarationsunderlag.txt", "deklarationsunderlaget", false};
        case ReportKind::History:
            return {"Historik.txt", "behandlingshistoriken", false};
    }
    return {"", "", false};
}

// Compares the strings byte by byte after UpperCp1252, so letter case is folded by the
// Windows-1252 rules. Strings of different lengths are unequal at once.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperCp1252(a[i]) != UpperCp1252(b[i])) return false;
    return true;
}

// A tail longer than the text gives false before substr runs, which keeps the substring start
// within range.
bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           EqualsIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

const char* const kExportChoiceTitle = "Val av exportfil";

const char* const kExportQuestion =
    "Listor, utdrag och rapporter exporteras till Mivras eget redigeringsprogram, Textvy. Du kan "
    "också välja en av textredigerarna på datorn eller ett annat program; välj där ett "
    "teckensnitt där alla tecken är lika breda, som Liberation Mono eller DejaVu Sans Mono. "
    "Vilket program ska Mivra exportera till?";

// Choosing this program itself (or its uninstaller) as the export program
// would hand every report back to a program that cannot show it.
bool IsUnfitExportProgram(const std::string& path) {
    // Matching the end of the full path catches the program in any folder and in any letter case,
    // for example "/opt/x/Mivra.exe" as well as "mivra.exe".
    if (EndsWithIgnoringCase(path, "MIVRA.EXE") || EndsWithIgnoringCase(path, "UNINS000.EXE"))
        return true;
    // The program file carries no extension where programs have none.
    return EqualsIgnoringCase(fs::path(path).filename().string(), "mivra");
}

// The trial start of a newly chosen program, with no file. The desktop's
// text editor is only known per file, so it has no trial start.
void TryExportProgram(ProgramLauncher& launcher, const std::string& export_program,
                      const std::string& program_folder) {
    // The desktop-default sentinel names no program to start, so nothing is tried.
    if (EqualsIgnoringCase(export_program, kNotepadExportProgram)) return;
    // The Textvy sentinel resolves to the viewer in program_folder, and any other value is started
    // as given. The program gets an empty argument list, and the launch result is ignored.
    std::string program = EqualsIgnoringCase(export_program, kTextvyExportProgram)
                              ? TextvyProgramPath(program_folder)
                              : export_program;
    (void)launcher.Start(program, {});
}

}  // namespace

std::string_view ReportFileName(ReportKind kind) { return Info(kind).file_name; }
std::string_view ReportWord(ReportKind kind) { return Info(kind).word; }
bool ReportRequiresVoucher(ReportKind kind) { return Info(kind).requires_voucher; }

std::string ReportFilePath(const std::string& data_folder, ReportKind kind) {
    // The file name is fixed per kind, so each run of a report replaces the previous file of that
    // kind in the data folder.
    return (fs::path(data_folder) / std::string(ReportFileName(kind))).string();
}

void WriteFiscalYearLine(ColumnWriter& w, const LedgerProperties& properties) {
    w.At(kHeaderColumn, "R\xC4KENSKAPS\xC5R ")
        .Put(FormatLedgerDate(properties.fiscal_start))
        .Put("-")
        .Put(FormatLedgerDate(properties.fiscal_end))
        .EndLine();
}

void WriteVoucherRangeA(ColumnWriter& w, int next_voucher_no) {
    // next_voucher_no is one past the last posted voucher: 1 means none is posted, and 42 makes
    // the line name voucher 41.
    if (next_voucher_no <= 1) return;
    w.At(kHeaderColumn, "FR\xC5N OCH MED VER. 1 TILL OCH MED VER. ")
        .Number(next_voucher_no - 1)
        .EndLine();
}

void WriteVoucherRangeB(ColumnWriter& w, int next_voucher_no) {
    if (next_voucher_no <= 1) return;
    w.At(kHeaderColumn, "TILL OCH MED VERIFIKATION ").Number(next_voucher_no - 1).EndLine();
}

void WriteVoucherRangeC(ColumnWriter& w, int next_voucher_no) {
    w.At(kHeaderColumn, "FR.O.M VER. 1  T.O.M VER. ")
        .Put(std::to_string(next_voucher_no - 1))
        .EndLine();
}

void WriteRuleLine(ColumnWriter& w) { w.At(kHeaderColumn, std::string(kRuleWidth, '-')).EndLine(); }

std::optional<Failure> ReportVoucherGuard(int next_voucher_no) {
    // Any value above 1 means a voucher is posted. 0 and negative values are refused just like 1.
    if (next_voucher_no > 1) return std::nullopt;
    return Refusal("Meddelande", "Inga verifikationer har bokförts.", Icon::Information);
}

// The report's word appears twice in the text. The same message is used whichever step failed.
std::string ReportErrorText(std::string_view word) {
    std::string text = "Ett fel uppstod vid visning av ";
    text += word;
    text += ". Kontrollera att inte ";
    text += word;
    text +=
        " redan visas i programmet Du valt att exportera till. Stäng då detta och försök igen. "
        "Kontrollera också att programmet Du valt att exportera till är ett "
        "ordbehandlingsprogram som kan visa textfiler. Mer information finns i handboken.";
    return text;
}

// The same failure covers a failed file write, a failed hand-off and an unreadable voucher in
// VoucherListReport, so the user sees one message for all three.
Failure ReportError(ReportKind kind) {
    return Refusal("Felmeddelande", ReportErrorText(ReportWord(kind)), Icon::Warning);
}

// Shows only the message of the failure, and the button the user pressed is discarded.
void ShowReportError(UserInterface& ui, ReportKind kind) {
    (void)ui.ShowMessage(ReportError(kind).message);
}

bool WriteWholeFile(FileLayer& files, const std::string& path, std::string_view bytes) {
    return WriteFileAtomically(path, bytes, files);
}

std::string TextvyProgramPath(const std::string& program_folder) {
#ifdef _WIN32
    // The viewer's file name depends on the platform: with the extension on Windows, without it
    // elsewhere.
    constexpr const char* kTextvyFile = "textvy.exe";
#else
    constexpr const char* kTextvyFile = "textvy";
#endif
    return (fs::path(program_folder) / kTextvyFile).string();
}

bool HandOverReport(ProgramLauncher& launcher, const std::string& export_program,
                    const std::string& program_folder, const std::string& report_path) {
    // The desktop sentinel gives the report path to the desktop's default handler instead of
    // starting a named program.
    if (EqualsIgnoringCase(export_program, kNotepadExportProgram))
        return launcher.OpenWithDesktop(report_path);
    std::string program = EqualsIgnoringCase(export_program, kTextvyExportProgram)
                              ? TextvyProgramPath(program_folder)
                              : export_program;
    return launcher.Start(program, {report_path});
}

Status PublishReport(FileLayer& files, ProgramLauncher& launcher, const ReportTarget& target,
                     ReportKind kind, std::string_view bytes) {
    // The file is written through the atomic writer before the hand-off, so the program is given a
    // finished file. When writing fails, nothing is started.
    std::string path = ReportFilePath(target.data_folder, kind);
    if (!WriteWholeFile(files, path, bytes)) return ReportError(kind);
    if (!HandOverReport(launcher, target.export_program, target.program_folder, path))
        return ReportError(kind);
    return Success();
}

std::string ChooseExportProgram(UserInterface& ui, ProgramLauncher& launcher,
                                const std::string& current_export_program,
                                const std::string& program_folder) {
    // Only editors that are installed are offered, by the name they are
    // started with, so the choice still holds after the editor is updated.
    std::vector<std::string> buttons = {"Textvy"};
    // Editors are looked up by name through the launcher, and one that is not found gets no
    // button, which shifts the indices of the buttons after it.
    for (std::string_view editor : kTextEditors)
        if (launcher.FindProgram(std::string(editor))) buttons.emplace_back(editor);
    // Button layout: index 0 is Textvy, 1 to other-1 are the found editors, other is "Annat
    // program..." and other+1 is "Avbryt". With gedit and kate found, other is 3: index 1 returns
    // "gedit", index 3 opens the file dialog, and index 4 or a closed box keeps the current
    // setting.
    const std::size_t other = buttons.size();
    buttons.emplace_back("Annat program...");
    buttons.emplace_back("Avbryt");
    std::optional<std::size_t> pressed =
        ui.ChooseButton({kExportChoiceTitle, kExportQuestion, Icon::Question}, buttons);
    if (!pressed || *pressed > other) return current_export_program;
    // Textvy is stored as its sentinel, not as a path, so HandOverReport resolves it against the
    // program folder at each use.
    if (*pressed == 0) return std::string(kTextvyExportProgram);
    if (*pressed < other) return buttons[*pressed];

    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.proposed_path = current_export_program;
    request.filter = "Alla filer (*)|*";
    request.filter_index = 1;
    request.must_exist = true;
    std::optional<std::string> chosen = ui.ChooseFile(request);
    // A cancelled dialog, or a chosen path that does not exist, keeps the current setting without
    // a message.
    if (!chosen || !FileExists(*chosen)) return current_export_program;

    // An unfit choice is replaced by the desktop-default sentinel, and the confirmation then names
    // that sentinel instead of the chosen file.
    std::string program =
        IsUnfitExportProgram(*chosen) ? std::string(kNotepadExportProgram) : *chosen;
    (void)ui.ShowMessage({"Exportfil",
                          "Programmet Du valt att exportera till är " + program +
                              " som Mivra nu försöker öppna. Om det inte blir bra måste Du välja "
                              "en annan exportfil.",
                          Icon::Information, Buttons::Ok});
    // The trial start runs after the confirmation. Its result is ignored, so the new setting is
    // returned either way.
    TryExportProgram(launcher, program, program_folder);
    return program;
}

}  // namespace mivra
