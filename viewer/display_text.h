#pragma once
// The viewer shows Windows-1252 text in a Unicode text area, one UTF-16 unit
// per byte, so positions in the text area and in the bytes stay the same.
// Control bytes (other than TAB) have no glyph and a text area would take LF
// for a line end, so they are shown as the Unicode control pictures
// (U+2400 + byte, U+2421 for DEL) and turned back into the same bytes when the
// text is saved or printed: a lone LF stays inside its line.

#include <string>
#include <string_view>
#include <vector>

namespace mivra {

// One line of Windows-1252 bytes as UTF-16 units for the text area.
std::u16string DisplayFromCp1252(std::string_view line);

// The lines joined by the text area's line separator '\n'.
std::u16string DisplayTextFromLines(const std::vector<std::string>& lines);

// One byte per UTF-16 unit: line separators ('\n', '\r', U+2028, U+2029)
// become '\n', a character without a Windows-1252 byte becomes '?'. The
// search works on this, so that a hit's position is its place in the text area.
std::string Cp1252UnitsFromDisplay(std::u16string_view text);

// The text area's text as a Windows-1252 text file body: line separators
// become CR LF, a character without a Windows-1252 byte becomes one '?'.
std::string Cp1252TextFromDisplay(std::u16string_view text);

}  // namespace mivra
