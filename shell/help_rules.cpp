/*
 * Builds the message boxes and lookups that the information commands use: the manual's path under
 * the program folder, texts for a manual that is missing or cannot be shown, the home page,
 * support, about and printing notes, the missing-calculator notice, and the search for a desktop
 * calculator. Each function only returns a value and shows nothing itself. The command handlers
 * decide when to call them and show the result with the window's Ask.
 */
#include "shell/help_rules.h"

#include "ledger/records.h"
#include "platform/install_layout.h"
#include "text/cp1252.h"

namespace mivra {

std::string ManualPath(const std::string& program_folder) {
    return ProgramFilePath(program_folder, kManualRelativePath);
}

// One caller covers two cases. An absent file gives a warning that asks for a reinstall. A file
// that exists but was not opened by the desktop gives an information box that tells the user to
// open it in a browser.
MessageBox ManualNotShown(const std::string& manual_path, bool file_exists) {
    if (!file_exists) {
        return {
            "Handbok",
            "Handboken " + manual_path + " saknas. Installera om Mivra för att få tillbaka den.",
            Icon::Warning, Buttons::Ok};
    }
    return {"Handbok",
            "Handboken finns i filen " + manual_path +
                " men skrivbordet har inget program som kan visa den. Öppna filen i en "
                "webbläsare, eller installera en webbläsare och försök igen.",
            Icon::Information, Buttons::Ok};
}

MessageBox HomePageNotice() {
    return {"Hemsida", "Hemsidan finns på " + std::string(kHomePageAddress) + " ",
            Icon::Information, Buttons::Ok};
}

MessageBox SupportNote() {
    return {"Support",
            "Mer information finns på Mivra hemsida " + std::string(kHomePageAddress) +
                " där också senaste version av programmet kan hämtas.",
            Icon::Information, Buttons::Ok};
}

// kVersionText and kCopyrightText are converted from CP1252 so the returned text is UTF-8 like
// every other message here.
MessageBox AboutBox() {
    // The program's own texts, not those of the open ledger's header, which
    // an older version may have written.
    return {"Om programmet",
            "Mivra bokföring, version " + Utf8FromCp1252(kVersionText) + "\n\nCopyright " +
                Utf8FromCp1252(kCopyrightText) + "\n",
            Icon::Information, Buttons::Ok};
}

MessageBox PrintingNote() {
    return {"Skriv ut",
            "Välj någon lista, något utdrag eller någon rapport under Dagbok, Huvudbok eller "
            "Rapporter i menyn. Mivra exporterar listan/utdraget/rapporten till Textvy eller det "
            "program Du valt som exportprogram. När listan/utdraget/rapporten visas på skärmen "
            "skriver Du ut från Arkivmenyn i Textvy eller det valda exportprogrammet.\n\n"
            "Om Du inte använder Textvy måste Du i det program Du valt använda ett teckensnitt där "
            "varje tecken tar upp lika stor plats så som t ex Fixedsys, Normal, Storlek 9 eller "
            "Courier New, Normal, Storlek 10.",
            Icon::Information, Buttons::Ok};
}

MessageBox CalculatorMissing() {
    return {"Meddelande",
            "Mivra hittar ingen kalkylator på datorn. Installera skrivbordets kalkylator (till "
            "exempel gnome-calculator eller kcalc) med Din pakethanterare och försök igen.",
            Icon::Information, Buttons::Ok};
}

// Tries kCalculators in array order and returns the first path FindProgram reports. So
// gnome-calculator is chosen over kcalc when both are installed. When none is found, the caller
// shows CalculatorMissing.
std::optional<std::string> FindCalculator(const ProgramLauncher& launcher) {
    for (std::string_view name : kCalculators) {
        if (auto found = launcher.FindProgram(std::string(name))) return found;
    }
    return std::nullopt;
}

}  // namespace mivra
