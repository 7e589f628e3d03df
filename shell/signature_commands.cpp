#include "shell/signature_commands.h"

#include <QAction>
#include <QMenu>

#include "ledger/history.h"
#include "shell/main_window.h"
#include "shell/settings.h"

namespace mivra {
namespace {

constexpr const char* kSignaturePrompt =
    "Signatur (Ditt namn eller Dina initialer). Mivra skriver den i behandlingshistoriken, vid "
    "underlag och vid korrigeringar, så att det syns vem som gjorde vad.";

std::string Trimmed(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// The signature is saved at once, without the tools the user may have changed
// since the start: those are still asked about when the program ends.
bool Save(MainWindow& window, const std::string& signature) {
    Settings saved = window.saved_settings;
    saved.signature = signature;
    if (!SaveSettingsFile(window.folders.data_folder, saved)) {
        window.services().ui.ShowMessage({"Felmeddelande",
                                          "Signaturen kunde inte sparas i " +
                                              window.folders.data_folder + "/" + kSettingsFileName +
                                              ". Den gäller tills Mivra avslutas.",
                                          Icon::Warning, Buttons::Ok});
        window.settings.signature = signature;
        window.saved_settings.signature = signature;
        SetConfiguredSignature(signature);
        return false;
    }
    window.settings.signature = signature;
    window.saved_settings.signature = signature;
    SetConfiguredSignature(signature);
    return true;
}

}  // namespace

void SetUpSignature(MainWindow& window) {
    if (window.settings.signature.empty()) {
        auto typed = window.services().ui.AskText("Signatur", kSignaturePrompt, LoginName());
        // Cancelled: the login name signs for now, and the next start asks again.
        if (typed && !Trimmed(*typed).empty()) (void)Save(window, Trimmed(*typed));
    }
    SetConfiguredSignature(window.settings.signature);
}

bool ChangeSignature(MainWindow& window) {
    const std::string current =
        window.settings.signature.empty() ? LoginName() : window.settings.signature;
    auto typed = window.services().ui.AskText("Signatur", kSignaturePrompt, current);
    if (!typed) return false;
    if (Trimmed(*typed).empty()) {
        window.services().ui.ShowMessage(
            {"Felmeddelande", "Ange en signatur.", Icon::Warning, Buttons::Ok});
        return false;
    }
    return Save(window, Trimmed(*typed));
}

void InstallSignatureCommand(MainWindow& window) {
    // The menu bar has no room for another menu; the settings live under Verktyg.
    QMenu* settings = window.menu("mnu_verktyg")->addMenu(QStringLiteral("&Inställningar"));
    settings->setObjectName(QStringLiteral("mnu_installningar"));
    QAction* item = window.AddAction(settings, "mnu_signatur", QStringLiteral("Signatur..."));
    MainWindow* w = &window;
    QObject::connect(item, &QAction::triggered, w, [w] { (void)ChangeSignature(*w); });
}

}  // namespace mivra
