#include "ledger/new_ledger_command.h"

#include <iterator>
#include <optional>

#include "dialogs/properties_dialog.h"
#include "ledger/create_ledger.h"
#include "ledger/history.h"
#include "ledger/import_ledger.h"
#include "ledger/ledger_file_dialog.h"
#include "ledger/ledger_paths.h"
#include "ledger/open_ledger.h"
#include "ledger/starter_charts.h"
#include "platform/file_layer.h"
#include "shell/main_window.h"
#include "text/text_conventions.h"
#include "widgets/busy_pointer.h"

namespace mivra {
namespace {

MessageBox Notice(const char* title, std::string text) {
    return {title, std::move(text), Icon::Information, Buttons::Ok};
}

MessageBox ImportQuestion(std::string text) {
    return {"Import", std::move(text), Icon::Question, Buttons::YesNo};
}

// The file dialog of both steps that choose a ledger; the file need not exist.
std::optional<std::string> ChooseLedger(MainWindow& window, const std::string& proposed) {
    return ChooseLedgerFile(window, LedgerFileRequest(FileDialogRequest::Kind::Open, proposed));
}

// The folder a path lies in; empty for a bare name.
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A save dialog, so a new name can be typed on every desktop (an open dialog
// there only picks existing files). It starts beside the last ledger, where
// next year's usually goes. Choosing an existing file asks nothing: that
// ledger is then opened, never written over.
std::optional<std::string> ChooseNewLedger(MainWindow& window) {
    FileDialogRequest request = LedgerFileRequest(FileDialogRequest::Kind::Save, "");
    request.title = "Ny bokföringsbok";
    request.folder = FolderOf(window.ledger_path());
    request.confirm_overwrite = false;
    return ChooseLedgerFile(window, request);
}

// Start-up when the last ledger is gone: an open dialog, since the user is
// looking for a ledger to work in; a name typed in it still makes a new one.
std::optional<std::string> ChooseStartupLedger(MainWindow& window) {
    FileDialogRequest request = LedgerFileRequest(FileDialogRequest::Kind::Open, "");
    request.title = "Välj bokföringsbok";
    request.folder = window.folders.documents_folder;
    return ChooseLedgerFile(window, request);
}

// One run of the command or of BokSelect, from the created ledger onwards.
class NewLedgerRun {
  public:
    NewLedgerRun(MainWindow& window, NewLedgerEntry entry, std::string path,
                 std::optional<LedgerProperties> current)
        : window_(window),
          ui_(window.services().ui),
          entry_(entry),
          path_(std::move(path)),
          current_(std::move(current)) {}

    std::string Run();

  private:
    enum class Next { Reminder, Finish, Stop };

    Next WithoutImport();
    Status OfferStarterChart();
    Next ImportWizard();
    bool ShowProperties();
    std::string Finish();
    // A failure ends the program; nothing is left to open.
    std::string Fail(const Failure& failure) {
        window_.HandleFailure(failure);
        return {};
    }
    bool Startup() const { return entry_ == NewLedgerEntry::Startup; }

    MainWindow& window_;
    UserInterface& ui_;
    NewLedgerEntry entry_;
    std::string path_;
    // The fiscal year of the ledger that was open; the new one follows it.
    std::optional<LedgerProperties> current_;
    Ledger target_;  // the new ledger while it is filled
    std::optional<Failure> failure_;
};

std::string NewLedgerRun::Run() {
    // The new ledger is worked on as a ledger of its own; the main window takes
    // it up when the run finishes, so until then nothing it shows is half new.
    auto opened = OpenLedger(window_.services().files, path_);
    if (!opened) return Fail(NewLedgerFailure());
    target_ = std::move(opened->ledger);

    Answer import = ui_.ShowMessage(ImportQuestion(
        "Bokföringsboken är nu skapad. Vill Du importera egenskaper, kontoplan och ingående "
        "balanser samt snabbkonteringar från en annan bokföringsbok? Du får möjlighet att välja "
        "vilket längre fram. Börja med att i nästa steg öppna bokföringsboken Du vill importera "
        "från om Du väljer Ja."));
    Next next = import == Answer::Yes ? ImportWizard() : WithoutImport();
    if (failure_) return Fail(*failure_);
    if (window_.ended()) return {};
    if (next == Next::Stop) return {};
    if (next == Next::Reminder) {
        ui_.ShowMessage(Notice(
            "Meddelande",
            "VIKTIGT! Kontrollera noga att räkenskapsårets början " +
                FormatLedgerDate(target_.properties.fiscal_start) +
                " stämmer och att Ditt val eller bortval av import av kontoplan blivit rätt. Detta "
                "kan inte ändras i efterhand. Om det blivit fel kan Du öppna en ny bokföringsbok "
                "och kasta denna."));
    }
    return Finish();
}

NewLedgerRun::Next NewLedgerRun::WithoutImport() {
    CalendarDate today = window_.services().clock.Today();
    if (auto s = WriteNewLedgerProperties(
            target_, WithFollowingFiscalYear(target_.properties, current_, today));
        !s) {
        failure_ = s.failure();
        return Next::Stop;
    }
    if (auto s = OfferStarterChart(); !s) {
        failure_ = s.failure();
        return Next::Stop;
    }
    ui_.ShowMessage(Notice("Meddelande",
                           "Du kan ändra i egenskapsfönstret som visas då Du väljer OK. Spara Dina "
                           "ändringar med OK. Allt utom räkenskapsårets början kan Du ändra senare "
                           "om Du vill."));
    return ShowProperties() ? Next::Reminder : Next::Stop;
}

// Without last year's chart the user may start from BAS's accounts for the
// form of the business instead of typing every account in.
Status NewLedgerRun::OfferStarterChart() {
    static constexpr CompanyForm kForms[] = {CompanyForm::Unknown, CompanyForm::Aktiebolag,
                                             CompanyForm::EnskildFirma, CompanyForm::Forening};
    std::optional<std::size_t> pressed = ui_.ChooseButton(
        {"Kontoplan",
         "Vill Du börja med en kontoplan ur BAS 2026? Mivra lägger då in de konton ett "
         "aktiebolag, en enskild firma eller en förening brukar behöva. Du kan alltid lägga "
         "till konton efterhand som Du bokför.",
         Icon::Question},
        {"Tom kontoplan", "Aktiebolag", "Enskild firma", "Förening"});
    if (!pressed || *pressed == 0 || *pressed >= std::size(kForms)) return Success();
    BusyPointer busy;
    return WriteStarterChart(target_, kForms[*pressed], window_.services().files);
}

NewLedgerRun::Next NewLedgerRun::ImportWizard() {
    auto chosen = ChooseLedger(window_, "");
    if (!chosen) {
        if (Startup()) {
            window_.EndNow();
            return Next::Stop;
        }
        return Next::Finish;  // no import; the new ledger still becomes the open one
    }
    const ImportSource check = CheckImportSource(*chosen, path_);
    if (check != ImportSource::Usable) {
        ui_.ShowMessage(ImportSourceRefusal(check));
        if (check == ImportSource::IsNewLedger) return Startup() ? Next::Stop : Next::Finish;
        return Next::Reminder;  // no such file: the defaults stay
    }
    auto source = OpenImportSource(window_.services().files, *chosen);
    if (!source) {
        if (source.failure().fatal) {
            failure_ = source.failure();
            return Next::Stop;
        }
        ui_.ShowMessage(source.failure().message);
        return Next::Reminder;
    }
    Ledger& from = source->ledger;
    // The organisation number, company form and VAT codes hold for the new
    // year too; without them its VAT return and year-end would start blank.
    if (!CarryLedgerSettings(window_.services().files, *chosen, path_)) {
        failure_ = NewLedgerFailure();
        return Next::Stop;
    }

    // Step 1: last year's name and the fiscal year after last year's.
    CalendarDate today = window_.services().clock.Today();
    if (auto s = WriteNewLedgerProperties(
            target_, WithFollowingFiscalYear(from.properties, from.properties, today));
        !s) {
        failure_ = s.failure();
        return Next::Stop;
    }
    ui_.ShowMessage(Notice("Import",
                           "Steg 1 av 3. Du kan ändra i egenskapsfönstret som visas då Du väljer "
                           "OK. Spara Dina ändringar med OK. Allt utom räkenskapsårets början kan "
                           "Du ändra senare om Du vill."));
    if (!ShowProperties()) return Next::Stop;

    // Step 2: the chart, with last year's closing balances as opening balances.
    // Every named account comes along, also one that closed at 0,00.
    const std::string step2 = "Steg 2 av 3. Vill Du importera kontoplan och ingående balanser?";
    bool import_chart = ui_.ShowMessage(ImportQuestion(step2)) == Answer::Yes;
    // Balances that do not sum to zero would give a new year that cannot
    // balance; the user hears it before anything is written.
    if (import_chart) {
        if (auto warning = CarryOverWarning(from.accounts)) {
            import_chart = ui_.ShowMessage(*warning) == Answer::Yes;
        }
    }
    if (import_chart) {
        BusyPointer busy;
        if (auto s = ImportAccounts(target_, from); !s) {
            failure_ = s.failure();
            return Next::Stop;
        }
    }

    // Step 3: the quick postings.
    bool import_quick =
        ui_.ShowMessage(ImportQuestion("Steg 3 av 3. Vill Du importera snabbkonteringar?")) ==
        Answer::Yes;
    if (import_quick) {
        if (auto s = ImportQuickPostings(target_, from); !s) {
            failure_ = s.failure();
            return Next::Stop;
        }
    }
    if (auto failed =
            RecordHistory(path_, NextYearImportedEvent(*chosen, import_chart, import_quick),
                          window_.services().files))
        ui_.ShowMessage(*failed);
    return Next::Reminder;
}

// False when the program has ended (a failed write in the dialog).
bool NewLedgerRun::ShowProperties() {
    (void)RunNewLedgerProperties(window_, target_, NewLedgerFailure());
    return !window_.ended();
}

std::string NewLedgerRun::Finish() {
    target_.Close();
    target_.set_lock(nullptr);  // the window takes it up when it opens the ledger
    if (Startup()) return path_;
    window_.OpenLedgerFile(path_);
    return {};
}

}  // namespace

std::string NewLedgerNotice(const std::string& path) {
    return "Det finns ingen bokföringsbok " + path +
           ". Mivra skapar nu bokföringsboken som en ny, tom bokföringsbok.";
}

std::string RunNewLedger(MainWindow& window, NewLedgerEntry entry) {
    const bool startup = entry == NewLedgerEntry::Startup;
    auto chosen = startup ? ChooseStartupLedger(window) : ChooseNewLedger(window);
    if (!chosen) {
        if (startup) {
            window.services().ui.ShowMessage(
                Notice("Meddelande", "Ingen bokföringsbok är vald. Mivra avslutas nu."));
            window.EndNow();
        }
        return {};
    }
    const std::string path = *chosen;
    if (FileExists(path)) {
        if (startup) return path;
        window.OpenLedgerFile(path);
        return {};
    }

    // Said so that nobody takes a new, empty ledger for the one they meant to open.
    window.services().ui.ShowMessage(Notice("Meddelande", NewLedgerNotice(path)));
    std::optional<LedgerProperties> current;
    if (const Ledger* open = window.ledger()) current = open->properties;
    window.CloseLedger();
    CreateContext ctx{window.services().files, window.services().ui, window.folders.program_folder,
                      window.folders.documents_folder, window.services().clock.Today()};
    auto created = CreateLedger(ctx, path);
    if (!created) {
        window.HandleFailure(created.failure());
        return {};
    }
    window.set_pending_ledger_path(path);
    return NewLedgerRun(window, entry, path, std::move(current)).Run();
}

}  // namespace mivra
