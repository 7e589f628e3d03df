// The ledger commands of the Arkiv menu and the ledger steps of start-up.
#include <QAction>
#include <QMenu>
#include <filesystem>

#include "exchange/archive.h"
#include "exchange/bank_window.h"
#include "exchange/sie_commands.h"
#include "ledger/convert_older.h"
#include "ledger/history.h"
#include "ledger/ledger_file_dialog.h"
#include "ledger/ledger_paths.h"
#include "ledger/new_ledger_command.h"
#include "ledger/save_ledger.h"
#include "platform/file_layer.h"
#include "reports/report_frame.h"
#include "shell/command_hooks.h"
#include "shell/help_rules.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "widgets/busy_pointer.h"

namespace mivra {
namespace {

// Each "label|pattern" pair offers one file type, as in kLedgerFilter; an .rpd choice is converted
// into a .bok by OpenChosenLedger before anything is opened.
constexpr const char* kOpenFilter = "Bokföringsbok (*.bok)|*.bok|Räkenskapsår (*.rpd)|*.rpd";

// The answer of the single OK button is ignored; the box only informs.
void Inform(MainWindow& window, const char* text) {
    window.Ask({"Meddelande", text, Icon::Information, Buttons::Ok});
}

// Save As passes true so the dialog itself asks before replacing an existing file; Save Copy
// passes false because CopyNeedsQuestion decides that question afterwards from the last copy path.
std::optional<std::string> ChooseSaveTarget(MainWindow& window, const std::string& proposed,
                                            bool confirm_overwrite) {
    FileDialogRequest request = LedgerFileRequest(FileDialogRequest::Kind::Save, proposed);
    request.confirm_overwrite = confirm_overwrite;
    return ChooseLedgerFile(window, request);
}

// The most recent ledger is proposed only while it still exists, and the dialog is asked for an
// existing file; cancelling returns with the open ledger untouched.
void OpenCommand(MainWindow& window) {
    std::string proposal;
    if (auto recent = ReadRecentFile(window.folders.data_folder); recent && FileExists(*recent)) {
        proposal = *recent;
    }
    FileDialogRequest request = LedgerFileRequest(FileDialogRequest::Kind::Open, proposal);
    request.filter = kOpenFilter;
    request.must_exist = true;
    auto chosen = ChooseLedgerFile(window, request);
    if (!chosen) return;
    OpenChosenLedger(window, *chosen);
}

}  // namespace

void OpenChosenLedger(MainWindow& window, std::string path) {
    // The open ledger stays open until the chosen one opens, so a conversion
    // that is refused leaves it in use as it was.
    if (HasExtension(path, ".rpd")) {
        // The lambda scopes the busy pointer to the conversion alone, so it is gone again before
        // any message box below is shown; with no ledger open the conversion gets a
        // default-constructed header.
        Outcome<OpenConversion> converted = [&] {
            BusyPointer busy;
            const Ledger* open = window.ledger();
            return ConvertChosenOlderSet(window.services().files, path,
                                         open ? open->header : LedgerHeader{});
        }();
        if (!converted) {
            window.HandleFailure(converted.failure());
            return;
        }
        // A failure to record history is shown as a second message but does not undo the
        // conversion, and the opening below then uses the converted .bok path instead of the .rpd.
        window.Ask(converted->notice);
        if (converted->history_failure) window.Ask(*converted->history_failure);
        path = converted->bok_path;
    }
    window.OpenLedgerFile(path);
}

namespace {

void SaveAsCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return;
    // A next voucher number of 1 means voucher_count() is 0, so there is nothing to save and the
    // dialog is never shown.
    if (ledger->next_voucher_no == 1) {
        window.Ask(NoVouchersNotice());
        return;
    }
    auto chosen = ChooseSaveTarget(window, "", true);
    if (!chosen) return;
    // Checked after the dialog because the refusal depends on both the chosen path and the
    // ledger's own path.
    if (auto refused = RefuseSaveTarget(SaveKind::SaveAs, *chosen, ledger->ledger_path)) {
        window.HandleFailure(*refused);
        return;
    }
    auto saved = [&] {
        BusyPointer busy;
        return SaveLedgerAs(window.services().files, *ledger, *chosen);
    }();
    if (!saved) {
        window.HandleFailure(saved.failure());
        return;
    }
    for (const MessageBox& notice : *saved) window.Ask(notice);
    // The ledger is already saved at this point; only remembering it as the recent file failed,
    // which is still reported through HandleFailure.
    if (!WriteRecentFile(window.folders.data_folder, *chosen))
        window.HandleFailure(SaveAsFailure());
}

void SaveCopyCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return;
    if (ledger->next_voucher_no == 1) {
        window.Ask(NoVouchersNotice());
        return;
    }
    auto chosen = ChooseSaveTarget(window, ProposedCopyPath(ledger->last_copy_path), false);
    if (!chosen) return;
    if (auto refused = RefuseSaveTarget(SaveKind::SaveCopy, *chosen, ledger->ledger_path)) {
        window.HandleFailure(*refused);
        return;
    }
    // The question is asked only when CopyNeedsQuestion says so for this target, the last copy
    // path and whether the file exists; any answer but Yes cancels before anything is written.
    if (CopyNeedsQuestion(*chosen, ledger->last_copy_path, FileExists(*chosen)) &&
        window.Ask(ReplaceCopyQuestion()) != Answer::Yes) {
        return;
    }
    auto copied = [&] {
        BusyPointer busy;
        return SaveLedgerCopy(window.services().files, *ledger, *chosen);
    }();
    if (!copied) {
        window.HandleFailure(copied.failure());
        return;
    }
    for (const MessageBox& notice : *copied) window.Ask(notice);
}

void ArchiveCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return;
    // The archive is taken while this window holds the writer's lock, so
    // nothing changes the ledger meanwhile; a ledger opened read-only has no
    // lock, and its history could not be written either.
    if (window.RefuseWriteIfReadOnly()) return;
    const std::string proposed = ProposedArchivePath(ledger->ledger_path);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Arkivera räkenskapsåret";
    request.proposed_path = proposed;
    request.folder = std::filesystem::path(proposed).parent_path().string();
    request.filter = "Zip-arkiv (*.zip)|*.zip";
    request.confirm_overwrite = true;
    // Called on the UI directly rather than through ChooseLedgerFile, so the chosen zip path is
    // not resolved against the program folder.
    auto chosen = window.services().ui.ChooseFile(request);
    if (!chosen) return;
    const std::string& program_folder = window.folders.program_folder;
    ArchiveRequest archive{*chosen, ManualPath(program_folder),
                           TextvyPdfMaker(TextvyProgramPath(program_folder)),
                           window.services().clock.Today()};
    auto made = [&] {
        BusyPointer busy;
        return WriteYearArchive(*ledger, archive, window.services().files);
    }();
    if (!made) {
        window.HandleFailure(made.failure());
        return;
    }
    // A history failure is shown, but the archive already exists and the closing message still
    // follows; its icon turns to Warning when made->left_out names anything the archive does not
    // hold.
    if (auto failure = RecordHistory(ledger->ledger_path, ArchivedEvent(*chosen, *made),
                                     window.services().files)) {
        window.Ask(*failure);
    }
    window.Ask({"Arkivera räkenskapsåret", ArchivedText(*chosen, *made),
                made->left_out.empty() ? Icon::Information : Icon::Warning, Buttons::Ok});
}

}  // namespace

// The actions are added in menu order; lambdas capture a pointer to the window and use it as the
// connection context, so each connection lives only as long as the window.
void InstallLedgerCommands(MainWindow& window) {
    QMenu* arkiv = window.menu("mnu_arkiv");
    MainWindow* w = &window;
    QObject::connect(
        window.AddAction(arkiv, "mnu_open_new", QStringLiteral("Öppna ny bokföring..."),
                         QKeySequence(Qt::CTRL | Qt::Key_N)),
        &QAction::triggered, w, [w] { (void)RunNewLedger(*w, NewLedgerEntry::Command); });
    QObject::connect(window.AddAction(arkiv, "mnu_open", QStringLiteral("Öppna bokföring..."),
                                      QKeySequence(Qt::CTRL | Qt::Key_O)),
                     &QAction::triggered, w, [w] { OpenCommand(*w); });
    QObject::connect(window.AddAction(arkiv, "mnu_close", QStringLiteral("Stäng")),
                     &QAction::triggered, w, [w] {
                         Inform(*w,
                                "Den öppnade bokföringsboken stängs automatiskt då Du avslutar "
                                "Mivra eller om Du öppnar en annan bokföringsbok.");
                     });
    arkiv->addSeparator();
    QObject::connect(window.AddAction(arkiv, "mnu_spara", QStringLiteral("Spara"),
                                      QKeySequence(Qt::CTRL | Qt::Key_S)),
                     &QAction::triggered, w, [w] {
                         Inform(*w,
                                "All bokföring sparas direkt. Om Du vill spara bokföringsboken "
                                "under att annat namn välj då Spara bokföringen som... Om Du vill "
                                "spara en kopia av bokföringsboken välj då Spara kopia av "
                                "bokföringen som... ");
                     });
    QObject::connect(
        window.AddAction(arkiv, "mnu_spara_som", QStringLiteral("Spara bokföringen som...")),
        &QAction::triggered, w, [w] { SaveAsCommand(*w); });
    QObject::connect(window.AddAction(arkiv, "mnu_spara_kopia_som",
                                      QStringLiteral("Spara kopia av bokföringen som..."),
                                      QKeySequence(Qt::CTRL | Qt::Key_K)),
                     &QAction::triggered, w, [w] { SaveCopyCommand(*w); });
    InstallSieCommands(window, arkiv);
    InstallBankCommands(window, arkiv);
    arkiv->addSeparator();
    QObject::connect(
        window.AddAction(arkiv, "mnu_arkivera", QStringLiteral("Arkivera räkenskapsåret...")),
        &QAction::triggered, w, [w] { ArchiveCommand(*w); });
}

std::string ConvertOlderLedgers(MainWindow& window) {
    return ConvertOlderLedgersInFolder(window.services().files, window.services().ui,
                                       window.folders.program_folder);
}

// The start-up entry returns the path to open, or an empty string when nothing was chosen or
// creating failed; in those cases the program is ended or the failure handled inside.
std::string BokSelect(MainWindow& window) { return RunNewLedger(window, NewLedgerEntry::Startup); }

}  // namespace mivra
