/*
 * Ties each of the six Verktyg tools to its menu texts and to its flag in EntryTools. ToolText
 * looks its entry up by the enum's value, so the table must list the tools in the order of the
 * EntryTool enumerators. ToolFlag gives a writable reference that the menu can flip, and ToolOn
 * reads the same flag without changing it.
 */
#include "entry/entry_tools.h"

namespace mivra {

const EntryToolText& ToolText(EntryTool tool) {
    static const std::array<EntryToolText, kEntryTools.size()> texts = {{
        {"Datum", "Datum",
         "Verktyget Datum fyller i Datum efter varje bokföring. Verktyget aktiveras och "
         "avaktiveras med detta menyval."},
        {"Kontonamn", "Kontonamn",
         "Verktyget Kontonamn fyller i namn på konto efter de fyra inledande siffrorna om kontot "
         "använts tidigare. Verktyget aktiveras och avaktiveras med detta menyval."},
        {"Markor", "Markör",
         "Verktyget Markör flytta fram markören till nästa inmatningsfält då kontonamnet fyllts i "
         "av verktyget Kontonamn eller då inmatning av Belopp avslutas med + eller -. Verktyget "
         "aktiveras och avaktiveras med detta menyval."},
        {"Belopp", "Belopp",
         "Verktyget Belopp beräknar Belopp för sista Konto om beloppsfältet lämnas tomt då "
         "Tab-tangenten tryckes. Verktyget aktiveras och avaktiveras med detta menyval."},
        {"Bekrafta", "Bekräfta",
         "Verktyget Bekräfta gör knappen Bokför förvald då debetsumman = kreditsumman. Verktyget "
         "aktiveras och avaktiveras med detta menyval."},
        {"piltangenter", "Piltangenter",
         "Verktyget Piltangenter möjliggör förflyttning mellan inmatningsfälten med uppåtpil och "
         "nedåtpil. Verktyget aktiveras och avaktiveras med detta menyval."},
    }};
    // The index is the enumerator's value, so reordering either the table or the enum gives a tool
    // the wrong texts.
    return texts[static_cast<std::size_t>(tool)];
}

// A reference is returned so the caller can switch the flag in place, between -1 and 0.
std::int16_t& ToolFlag(EntryTools& tools, EntryTool tool) {
    switch (tool) {
        case EntryTool::Datum:
            return tools.datum;
        case EntryTool::Kontonamn:
            return tools.kontonamn;
        case EntryTool::Markor:
            return tools.markor;
        case EntryTool::Belopp:
            return tools.belopp;
        case EntryTool::Bekrafta:
            return tools.bekrafta;
        case EntryTool::Piltangenter:
            return tools.piltangenter;
    }
    // Reached only by a value outside the enumeration, which then falls back to the Datum flag.
    return tools.datum;
}

bool ToolOn(const EntryTools& tools, EntryTool tool) {
    // The copy lets the const tools go through the non-const ToolFlag. A flag counts as on when it
    // is not 0, so -1 is on and 0 is off.
    EntryTools copy = tools;
    return ToolFlag(copy, tool) != 0;
}

}  // namespace mivra
