/*
 * Wires the three SIE commands of the Arkiv menu to the main window. Export writes the open
 * ledger's fiscal year to a file, import builds a new ledger from a file, and append posts a
 * file's vouchers into the open ledger. Each command is a chain of steps (dialog, read, plan,
 * write) that stops quietly at the first cancel, or after telling the user of the first failure.
 * Import and append share ChooseAndReadSie for picking and parsing the file and AskSplit for
 * vouchers with too many rows. Both then hand a plan from the planning functions to the writing
 * ones and end by showing the plan's log as a report.
 */
#include "exchange/sie_commands.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <algorithm>
#include <filesystem>

#include "dialogs/properties_dialog.h"
#include "exchange/sie_export.h"
#include "exchange/sie_import.h"
#include "exchange/sru_fields.h"
#include "ledger/import_ledger.h"
#include "ledger/ledger_file_dialog.h"
#include "ledger/ledger_paths.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "ledger/org_number.h"
#include "ledger/output_guard.h"
#include "platform/atomic_file.h"
#include "reports/report_frame.h"
#include "reports/vat_return.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"
#include "widgets/busy_pointer.h"
#include "widgets/fit_captions.h"

namespace mivra {
namespace {

constexpr const char* kSieFilter = "SIE-fil (*.se *.si *.sie)|*.se;*.si;*.sie|Alla filer (*)|*";
// Written into the data folder by ShowLog and overwritten by every import or append.
constexpr const char* kLogFileName = "Sielogg.txt";

// A message with only an OK button; its answer is ignored.
void Tell(MainWindow& window, const std::string& title, const std::string& text,
          Icon icon = Icon::Information) {
    window.Ask({title, text, icon, Buttons::Ok});
}

// One line of text from a small modal dialog; nothing when cancelled.
std::optional<std::string> AskText(MainWindow& window, const char* object_name,
                                   const QString& title, const QString& label,
                                   const std::string& initial) {
    // Parented to the window so it is modal over it. The object name lets a caller find this
    // dialog among the modal widgets.
    QInputDialog dialog(&window);
    dialog.setObjectName(object_name);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString::fromStdString(initial));
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Avbryt"));
    FixFormSize(&dialog);
    // Cancel or closing gives nothing. An accepted empty text gives an empty string, which the
    // callers treat as a real answer.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Blanks around the text are dropped, so "  1930 " reaches the caller as "1930".
    return dialog.textValue().trimmed().toStdString();
}

// Keeps the raw bytes beside the parsed file, because append later rewrites those same bytes with
// the read flag and writes them back to `path`.
struct ChosenSie {
    std::string path;
    std::string bytes;
    SieFile file;
};

// Nothing when the dialog is cancelled, when the file cannot be read (a warning names the path),
// or when it does not parse (the parser's own refusal is shown).
std::optional<ChosenSie> ChooseAndReadSie(MainWindow& window, const char* title) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = title;
    request.filter = kSieFilter;
    request.must_exist = true;
    auto chosen = ChooseLedgerFile(window, request);
    if (!chosen) return std::nullopt;
    auto bytes = ReadSieFileBytes(window.services().files, *chosen);
    if (!bytes) {
        Tell(window, "Felmeddelande", "Filen " + *chosen + " kunde inte läsas.", Icon::Warning);
        return std::nullopt;
    }
    auto file = ParseSie(*bytes);
    if (!file) {
        window.Ask(file.failure().message);
        return std::nullopt;
    }
    return ChosenSie{*chosen, std::move(*bytes), std::move(*file)};
}

// A voucher of more than 10 rows is split only when the user names the
// clearing account; nothing when the import is to stop.
std::optional<SieImportOptions> AskSplit(MainWindow& window, const SieFile& file) {
    // Default options have no clearing account, so nothing is split.
    SieImportOptions options;
    auto oversized = OversizedSieVouchers(file);
    // With no oversized voucher the user is not asked at all.
    if (oversized.empty()) return options;
    std::string text = "En verifikation i Mivra har högst 10 rader. Dessa verifikationer har fler:";
    // The parser keeps texts in Windows-1252; the dialog needs UTF-8.
    for (const auto& line : oversized) text += "\n  " + Utf8FromCp1252(line);
    text +=
        "\nVill Du dela upp dem i flera verifikationer via ett avräkningskonto? Annars avbryts "
        "inläsningen.";
    // Any answer but Yes stops the whole import.
    if (window.Ask({"SIE-import", text, Icon::Question, Buttons::YesNo}) != Answer::Yes)
        return std::nullopt;
    auto account = AskText(window, "SieClearingAccount", QStringLiteral("Avräkningskonto"),
                           QStringLiteral("Avräkningskonto (1000–9999):"), "");
    if (!account) return std::nullopt;
    // Exactly four digits, not below "1000". Strings of equal length compare digit by digit, so
    // "0999" is refused and "1000" passes. Whether the account exists is checked later, when the
    // plan is made.
    if (account->size() != 4 || account->find_first_not_of("0123456789") != std::string::npos ||
        *account < "1000") {
        Tell(window, "Felmeddelande", "Kontonummer felaktigt!", Icon::Warning);
        return std::nullopt;
    }
    // Safe to convert: the text is four digits.
    options.split_via = std::stoi(*account);
    return options;
}

// The log is a report file handed to the export program like every report.
void ShowLog(MainWindow& window, const std::string& log) {
    // One fixed name, so each log replaces the one before.
    const std::string path = window.folders.data_folder + "/" + kLogFileName;
    AppServices& s = window.services();
    // Either failure gives the same warning. The vouchers are already written by now, so only the
    // showing of the log failed.
    if (!WriteWholeFile(s.files, path, log) ||
        !HandOverReport(s.launcher, window.settings.export_program, window.folders.program_folder,
                        path)) {
        Tell(window, "Felmeddelande", "Inläsningen är klar, men inläsningsloggen kunde inte visas.",
             Icon::Warning);
    }
}

// Does nothing without an open ledger.
void ExportCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return;
    AppServices& s = window.services();
    // The saved organisation number is offered as the dialog's initial text.
    auto settings = LoadLedgerSettings(ledger->ledger_path, s.files);
    if (!settings) {
        Tell(window, "Felmeddelande",
             "Inställningarna för bokföringsboken (" + LedgerSettingsPath(ledger->ledger_path) +
                 ") kunde inte läsas.",
             Icon::Warning);
        return;
    }
    auto org_nr = AskText(window, "SieExport", QStringLiteral("Exportera SIE 4"),
                          QStringLiteral("Organisationsnummer (NNNNNN-NNNN), kan lämnas tomt:"),
                          settings->org_nr);
    // Cancel stops the export. An empty answer is kept and skips the normalising below.
    if (!org_nr) return;
    if (!org_nr->empty()) {
        std::string why;
        // Gives the number in its normal form, or nothing with the reason in `why`, which is shown
        // as it stands.
        auto normal = NormalizeOrgNumber(*org_nr, &why);
        if (!normal) {
            Tell(window, "Felmeddelande", why, Icon::Warning);
            return;
        }
        *org_nr = *normal;
    }
    // Saved only when it changed. A failed save stops the export before a file is chosen.
    if (*org_nr != settings->org_nr) {
        settings->org_nr = *org_nr;
        if (!SaveLedgerSettings(ledger->ledger_path, *settings, s.files)) {
            Tell(window, "Felmeddelande", "Organisationsnumret kunde inte sparas.", Icon::Warning);
            return;
        }
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Exportera SIE 4";
    request.proposed_path = ProposedSieExportPath(ledger->ledger_path);
    request.filter = "SIE-fil (*.se)|*.se";
    request.confirm_overwrite = true;
    auto chosen = ChooseLedgerFile(window, request);
    if (!chosen) return;
    // A refusal text, when given, is shown and nothing is written.
    if (auto refusal = OutputTargetRefusal(*chosen, ledger->ledger_path, s.files)) {
        Tell(window, "Felmeddelande", *refusal, Icon::Warning);
        return;
    }
    // Lives to the end of the function, so the pointer stays busy through both the export and the
    // write.
    BusyPointer busy;
    std::vector<std::string> unwritable;
    // The SRU fields come from the chart, the company form and the ledger's saved SRU settings.
    // Texts PC8 cannot hold are gathered in `unwritable`.
    auto bytes = SieExport(*ledger, {s.clock.Today(), settings->org_nr, &unwritable},
                           SruFieldsForSie(ledger->accounts, settings->company_form,
                                           LoadSruSettings(ledger->ledger_path, s.files).settings));
    if (!bytes) {
        window.Ask(bytes.failure().message);
        return;
    }
    // A failed write names the path. The organisation number saved above stays saved.
    if (!WriteFileAtomically(*chosen, *bytes, s.files)) {
        Tell(window, "Felmeddelande", "Det gick inte att skriva " + *chosen + ".", Icon::Warning);
        return;
    }
    // With unwritable texts the success message becomes a warning that lists them.
    if (unwritable.empty()) {
        Tell(window, "Meddelande", "Räkenskapsåret är exporterat till " + *chosen + ".");
    } else {
        Tell(window, "Meddelande",
             "Räkenskapsåret är exporterat till " + *chosen + ".\n\n" +
                 SieUnwritableText(unwritable),
             Icon::Warning);
    }
}

// The whole plan is made in memory before any ledger file is chosen, so a refusal leaves nothing
// on disk.
void ImportCommand(MainWindow& window) {
    auto sie = ChooseAndReadSie(window, "Importera SIE");
    if (!sie) return;
    auto options = AskSplit(window, sie->file);
    if (!options) return;
    auto plan = PlanSieImport(sie->file, *options);
    if (!plan) {
        window.Ask(plan.failure().message);
        return;
    }
    // Proposes the ledger beside the SIE file: "Bolag.se" gives "Bolag.bok".
    std::string proposed = std::filesystem::path(sie->path).replace_extension(".bok").string();
    auto chosen =
        ChooseLedgerFile(window, LedgerFileRequest(FileDialogRequest::Kind::Open, proposed));
    if (!chosen) return;
    const std::string path = *chosen;
    // An import never writes into an existing ledger.
    if (FileExists(path)) {
        Tell(window, "Felmeddelande",
             "Bokföringsboken " + path +
                 " finns redan. En SIE-fil läses alltid in i en ny "
                 "bokföringsbok; välj ett nytt namn.",
             Icon::Warning);
        return;
    }
    AppServices& s = window.services();
    // Bundles the file layer, the UI, two folders and today's date for the creation.
    CreateContext ctx{s.files, s.ui, window.folders.program_folder, window.folders.documents_folder,
                      s.clock.Today()};
    // The lambda limits the busy pointer to the creation, so it is back to normal before any
    // failure is shown.
    Status created = [&] {
        BusyPointer busy;
        return CreateLedgerFromSie(ctx, path, *plan);
    }();
    if (!created) {
        window.HandleFailure(created.failure());
        return;
    }

    // The file's values are proposed; the user may still change them.
    auto opened = OpenLedger(s.files, path);
    if (!opened) {
        // The ledger file exists by now, yet it cannot be opened; this is reported as a failed new
        // ledger.
        window.HandleFailure(NewLedgerFailure());
        return;
    }
    Ledger target = std::move(opened->ledger);
    (void)RunNewLedgerProperties(window, target, NewLedgerFailure());
    // The window has ended, so there is nothing more to do.
    if (window.ended()) return;
    // Checked after the dialog, because the user may have moved the fiscal year there.
    if (!plan->vouchers.empty()) {
        // The earliest and latest voucher dates. Vouchers with the same date are all equal to the
        // comparison.
        auto [first, last] = std::minmax_element(
            plan->vouchers.begin(), plan->vouchers.end(),
            [](const VoucherRecord& a, const VoucherRecord& b) { return a.date < b.date; });
        LedgerProperties& p = target.properties;
        // For example, vouchers from 2024-01-15 to 2024-12-20 and a year set to 2024-02-01 –
        // 2025-01-31: the first voucher lies before the start, so the file's own year is put back.
        // The user's other changes stay.
        if (first->date < p.fiscal_start || last->date > p.fiscal_end) {
            // A year that leaves vouchers outside would make them unreachable.
            LedgerProperties kept = p;
            kept.fiscal_start = plan->properties.fiscal_start;
            kept.fiscal_end = plan->properties.fiscal_end;
            // The chart flag the ledger already has is saved unchanged with the properties.
            if (!SaveProperties(target, s.files, {kept, target.accounts.chart_flag()})) {
                window.HandleFailure(NewLedgerFailure());
                return;
            }
            Tell(window, "Meddelande",
                 "Räkenskapsåret är satt till filens " + FormatLedgerDate(kept.fiscal_start) +
                     " - " + FormatLedgerDate(kept.fiscal_end) +
                     ", eftersom verifikationerna ligger i det.");
        }
    }
    // Closed and its lock dropped, so the window can open the same path and take the lock itself.
    target.Close();
    target.set_lock(nullptr);  // the window takes it up when it opens the ledger
    // A failed open has already been reported by the window, so no log is shown.
    if (!window.OpenLedgerFile(path)) return;
    ShowLog(window, plan->log);
}

// Does nothing without an open ledger.
void AppendCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return;
    auto sie = ChooseAndReadSie(window, "Läs in verifikationer (SIE)");
    if (!sie) return;
    // read_before is set when the file already carries the read flag. Posting it again needs an
    // explicit Yes.
    if (sie->file.read_before &&
        window.Ask({"SIE-import", std::string(kSieReadBeforeText) + " Vill Du ändå läsa in den?",
                    Icon::Question, Buttons::YesNo}) != Answer::Yes) {
        return;
    }
    auto options = AskSplit(window, sie->file);
    if (!options) return;
    // Planned against the ledger as it stands: its accounts, its names and its room for vouchers.
    auto plan = PlanSieAppend(sie->file, *ledger, *options);
    if (!plan) {
        window.Ask(plan.failure().message);
        return;
    }
    // Asked once for the whole file: its vouchers are posted all or none.
    auto question =
        ReportedPeriodQuestion(ledger->ledger_path, plan->vouchers, window.services().files);
    // When a question is given, any answer but Yes posts nothing.
    if (question && window.Ask(*question) != Answer::Yes) return;
    // The busy pointer covers only the writing.
    Status appended = [&] {
        BusyPointer busy;
        return AppendSieVouchers(*ledger, *plan);
    }();
    if (!appended) {
        // AppendSieVouchers undoes its own writes on failure, so only the message remains.
        window.Ask(appended.failure().message);
        return;
    }
    // A failed history record is only told. The vouchers are already posted.
    if (auto failed = RecordSieVouchers(*ledger, *plan, window.services().files)) {
        window.Ask(*failed);
    }
    // The ledger view is refreshed before the file is marked, so the postings show even if marking
    // fails.
    window.ShowLedger();
    // The file is rewritten with #FLAGGA 1. If that fails, the user is warned not to read it
    // again, since a second append would post every voucher twice.
    auto marked = MarkSieRead(sie->bytes);
    if (!marked || !WriteFileAtomically(sie->path, *marked, window.services().files)) {
        Tell(window, "Varningsmeddelande",
             "Verifikationerna är bokförda, men " + sie->path +
                 " kunde inte markeras som inläst (#FLAGGA 1). Läs inte in den igen.",
             Icon::Warning);
    }
    // The log comes last, after every message about the posting.
    ShowLog(window, plan->log);
}

}  // namespace

// Adds a separator and three actions to the menu. Each lambda captures the window by pointer and
// is connected with the window as context object, so Qt drops the connection when the window is
// destroyed.
void InstallSieCommands(MainWindow& window, QMenu* arkiv) {
    MainWindow* w = &window;
    arkiv->addSeparator();
    QObject::connect(
        window.AddAction(arkiv, "mnu_sie_export", QStringLiteral("Exportera SIE 4...")),
        &QAction::triggered, w, [w] { ExportCommand(*w); });
    QObject::connect(window.AddAction(arkiv, "mnu_sie_import", QStringLiteral("Importera SIE...")),
                     &QAction::triggered, w, [w] { ImportCommand(*w); });
    QObject::connect(
        window.AddAction(arkiv, "mnu_sie_append", QStringLiteral("Läs in verifikationer (SIE)...")),
        &QAction::triggered, w, [w] { AppendCommand(*w); });
}

}  // namespace mivra
