#pragma once
// The six on/off tools of the Verktyg menu: their menu items, captions and the
// message each item shows when it is switched.

#include <array>
#include <cstdint>

namespace mivra {

// Flags are on when not 0; the menu turns -1 into 0 and back.
struct EntryTools {
    std::int16_t datum = -1;
    std::int16_t kontonamn = -1;
    std::int16_t markor = -1;
    std::int16_t belopp = 0;
    std::int16_t bekrafta = -1;
    std::int16_t piltangenter = 0;

    bool operator==(const EntryTools&) const = default;
};

enum class EntryTool { Datum, Kontonamn, Markor, Belopp, Bekrafta, Piltangenter };

inline constexpr std::array<EntryTool, 6> kEntryTools = {
    EntryTool::Datum,  EntryTool::Kontonamn, EntryTool::Markor,
    EntryTool::Belopp, EntryTool::Bekrafta,  EntryTool::Piltangenter,
};

struct EntryToolText {
    const char* object_name;  // the menu item
    const char* caption;      // UTF-8
    const char* message;      // UTF-8, shown titled "Verktyg" when the item is clicked
};

const EntryToolText& ToolText(EntryTool tool);

std::int16_t& ToolFlag(EntryTools& tools, EntryTool tool);
bool ToolOn(const EntryTools& tools, EntryTool tool);

}  // namespace mivra
