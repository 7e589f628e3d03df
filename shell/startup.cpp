/*
 * Carries the program from a constructed main window to a shown one with a ledger open, in a fixed
 * order: the decimal-comma check, the data folder and its writability, the splash, the settings
 * and signature, then the choice and opening of a ledger. Every refusal ends the program through
 * EndNow or HandleFailure and returns false. The ledger is chosen by falling through, from
 * converted older files to the command line, the recent file, an existing practice ledger and
 * finally a newly created practice ledger.
 */
#include "shell/startup.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <filesystem>

#include "ledger/create_ledger.h"
#include "platform/file_layer.h"
#include "shell/command_hooks.h"
#include "shell/main_window.h"
#include "shell/signature_commands.h"
#include "shell/splash_window.h"
#include "shell/startup_rules.h"
#include "text/text_conventions.h"
#include "widgets/dialog_fields.h"

namespace mivra {
namespace {

// A folder of that name is no ledger to open without asking.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return FileExists(path) && !std::filesystem::is_directory(path, ec);
}

}  // namespace

bool RunStartup(MainWindow& window, const StartupOptions& options) {
    UserInterface& ui = window.services().ui;
    if (!CheckDecimalComma()) {
        ui.ShowMessage(
            {"Felmeddelande",
             "Mivra använder svensk standard för belopp. Ändra till Svenska under "
             "Nationella inställningar i Kontrollpanelen i datorn. Svensk standard är att "
             "använda decimalkomma och inte decimalpunkt. Välj Start - Inställningar - "
             "Kontrollpanelen - Nationella inställningar och ändra decimalpunkt (.) till "
             "decimalkomma (,) så fungerar det. Programkörningen kommer nu att avslutas.",
             Icon::Warning, Buttons::Ok});
        window.EndNow();
        return false;
    }
    window.adjustSize();
    CentreOnScreen(&window);

    Folders& f = window.folders;
    f.data_folder = ChooseDataFolder(options.candidate_data_folder, f.program_folder);
    if (!FolderIsWritable(f.data_folder)) {
        ui.ShowMessage(
            {"Viktigt meddelande",
             "Mappen Du installerat Mivra i är skrivskyddad! Mivra måste kunna skriva i "
             "mappen. Tag bort skrivskyddet eller installera Mivra i en annan mapp som Du "
             "har skrivrättigheter till, kanske i Dina dokument. Om Du väljer det senare "
             "alternativet bör Du först avinstallera Mivra och sedan köra "
             "installationsprogrammet igen.",
             Icon::Critical, Buttons::Ok});
        window.EndNow();
        return false;
    }

    if (options.splash_ms > 0) {
        SplashWindow splash;
        // The timer is bound to the splash, so it fires inside exec's event loop and closes the
        // dialog; exec blocks start-up until then.
        QTimer::singleShot(options.splash_ms, &splash, &QDialog::accept);
        splash.exec();
    }

    // The settings, and any older file sets converted into a ledger.
    window.settings = LoadSettingsFile(f.data_folder);
    // Must precede SetUpSignature: its Save starts from saved_settings, and the copy also lets
    // shutdown see which tools changed.
    window.saved_settings = window.settings;
    SetUpSignature(window);
    std::string path = ConvertOlderLedgers(window);
    // Converting older files may have ended the program.
    if (window.ended()) return false;
    if (!path.empty()) {
        ui.ShowMessage({"Meddelande", "Klart att börja bokföra.", Icon::Information, Buttons::Ok});
    }

    // A ledger named on the command line takes the place of a converted one.
    if (auto from_command_line = LedgerPathFromCommandLine(options.command_line)) {
        path = *from_command_line;
    }
    if (path.empty()) {
        if (auto recent = ReadRecentFile(f.data_folder)) {
            // The last ledger opens as it was left, as in any desktop
            // program; only a ledger that is gone asks the user.
            if (IsRegularFile(*recent)) {
                path = *recent;
            } else {
                // Only a remembered ledger that no longer exists asks; a chosen path that does not
                // exist is dropped, so start-up falls through to the practice ledger.
                path = BokSelect(window);
                if (window.ended()) return false;
                if (!path.empty() && !FileExists(path)) path.clear();
            }
        }
    }
    const std::string practice = PracticeLedgerPath(f.documents_folder);
    if (path.empty() && FileExists(practice)) {
        ui.ShowMessage({"Meddelande", "Mivra öppnar nu den övningsbokföring som tidigare skapats.",
                        Icon::Information, Buttons::Ok});
        path = practice;
    }
    // Nothing found: a practice ledger is created in the documents folder; a failure to make that
    // folder is left for CreateLedger to report.
    if (path.empty()) {
        path = practice;
        std::error_code ec;
        std::filesystem::create_directories(f.documents_folder, ec);
        CreateContext ctx{window.services().files, ui, f.program_folder, f.documents_folder,
                          window.services().clock.Today()};
        auto created = CreateLedger(ctx, path);
        if (!created) {
            window.HandleFailure(created.failure());
            return false;
        }
    }

    if (!window.OpenLedgerFile(path)) return false;

    // Runs after the ledger is open, so a refused open leaves the setting as loaded.
    window.settings.export_program =
        ExportProgramAfterStartup(window.settings.export_program, f.program_folder);

    window.show();
    EntryStartupShown(window);
    // EntryStartupShown may still end the program.
    return !window.ended();
}

}  // namespace mivra
