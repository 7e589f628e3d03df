#include "shell/help_rules.h"

#include "ledger/records.h"
#include "platform/install_layout.h"
#include "text/cp1252.h"

namespace mivra {

std::string ManualPath(const std::string& program_folder) {
    return ProgramFilePath(program_folder, kManualRelativePath);
}

MessageBox ManualQuestion(const std::string& manual_address) {
    return {"Handbok",
            "Handboken finns på adress " + manual_address +
                " och Du kopplas nu dit om Du är ansluten till Internet.",
            Icon::Information, Buttons::OkCancel};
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
            "Mivra hittar inte kalkylatorn som följde med Din Windowsinstallation. Kontrollera att "
            "den är rätt installerad på Din dator.",
            Icon::Information, Buttons::Ok};
}

std::optional<std::string> FindCalculator(const ProgramLauncher& launcher) {
    for (std::string_view name : kCalculators) {
        if (auto found = launcher.FindProgram(std::string(name))) return found;
    }
    return std::nullopt;
}

}  // namespace mivra
