#pragma once
// The six on/off tools of the Verktyg menu: their menu items, captions and the
// message each item shows when it is switched.

#include <array>
#include <cstdint>

#include "shell/settings.h"

namespace mivra {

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
