#pragma once
// Ledger and report texts are Windows-1252 bytes throughout the core: one byte
// per character, so field widths and report columns count bytes. Conversion to
// Unicode happens only where a window or the terminal shows them.

#include <optional>
#include <string>
#include <string_view>

namespace mivra {

// Windows-1252 bytes to UTF-8. The five bytes Windows-1252 leaves undefined
// (81 8D 8F 90 9D) map to the C1 controls of the same value, so nothing is lost.
std::string Utf8FromCp1252(std::string_view bytes);

// UTF-8 to Windows-1252; nothing when a character has no Windows-1252 byte or
// the UTF-8 is malformed.
std::optional<std::string> Cp1252FromUtf8(std::string_view utf8);

// As above, with '?' in place of each character that cannot be represented.
std::string Cp1252FromUtf8Lossy(std::string_view utf8);

// Upper case by Windows-1252: a-z, à-þ (not ÷), š œ ž ÿ. ß and µ stay.
char UpperCp1252(char c);
std::string UpperCp1252(std::string_view bytes);

// Lower case, the inverse of UpperCp1252.
char LowerCp1252(char c);

// The text cut to `width` bytes or filled with blanks to it.
std::string PadField(std::string_view text, std::size_t width);

// The text without trailing blanks, and without blanks at either end.
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);

}  // namespace mivra
