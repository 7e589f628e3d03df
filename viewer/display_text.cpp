/*
 * Maps Windows-1252 bytes to UTF-16 units for the text area and back, through two tables built on
 * first use: ShownUnits per byte and BytesOfUnits as its inverse over every 16-bit unit. Display
 * conversions index the first table; the two back conversions differ in line ends and surrogate
 * pairs, so search offsets match text-area positions unit for unit while saved text gets CR LF.
 */
#include "viewer/display_text.h"

#include <array>

#include "text/cp1252.h"

namespace mivra {
namespace {

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kDelete = 0x7F;
constexpr char kUnknown = '?';

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsLineSeparator(char16_t u) {
    return u == u'\n' || u == u'\r' || u == kLineSeparator || u == kParagraphSeparator;
}

// Byte to UTF-16 unit for the text area, built once from the code page's own
// conversion so that the two can never disagree.
const std::array<char16_t, 256>& ShownUnits() {
    // The static is initialised once; each byte goes through Utf8FromCp1252 and its one-, two- or
    // three-byte UTF-8 form is decoded back to a code point.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            std::string utf8 = Utf8FromCp1252(std::string(1, static_cast<char>(b)));
            // Every Windows-1252 character lies in the Basic Multilingual Plane.
            char32_t cp = static_cast<unsigned char>(utf8[0]);
            if (utf8.size() == 2) {
                // Two-byte form: five bits of the lead byte, then six of the follower, so bytes C3
                // A5 give 0xC0 | 0x25 = 0xE5.
                cp = ((cp & 0x1F) << 6) | (utf8[1] & 0x3F);
            } else if (utf8.size() == 3) {
                cp = ((cp & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
            }
            t[b] = static_cast<char16_t>(cp);
        }
        // Runs after the code-page step and overrides it, so every control byte except TAB shows
        // as U+2400 + byte; byte 0x1B becomes U+241B.
        for (int b = 0; b < 0x20; ++b) {
            if (b != kTab) t[b] = static_cast<char16_t>(kControlPictures + b);
        }
        t[kDelete] = kDeletePicture;
        return t;
    }();
    return table;
}

// UTF-16 unit back to its byte; -1 where the code page has none.
const std::array<short, 0x10000>& BytesOfUnits() {
    static const std::array<short, 0x10000> table = [] {
        std::array<short, 0x10000> t;
        t.fill(-1);
        // Each shown unit maps back to its byte; calling ShownUnits here means the first use
        // builds both tables in order.
        for (int b = 0; b < 256; ++b) t[ShownUnits()[b]] = static_cast<short>(b);
        // Control characters that came in raw (typed or pasted) keep their byte.
        for (int b = 0; b < 0x20; ++b) t[b] = static_cast<short>(b);
        t[kDelete] = kDelete;
        return t;
    }();
    return table;
}

// A unit that no byte maps to finds -1 and becomes '?'.
char ByteOf(char16_t unit) {
    short b = BytesOfUnits()[unit];
    return b < 0 ? kUnknown : static_cast<char>(b);
}

}  // namespace

std::u16string DisplayFromCp1252(std::string_view line) {
    const auto& units = ShownUnits();
    std::u16string out;
    out.reserve(line.size());
    // One unit per byte, so a byte's index in the line is its position in the text area.
    for (char c : line) out += units[static_cast<unsigned char>(c)];
    return out;
}

std::u16string DisplayTextFromLines(const std::vector<std::string>& lines) {
    // Exact size: one separator between each pair of lines plus every byte, so {"ab", "c"}
    // reserves 1 + 3 = 4 units.
    std::size_t length = lines.empty() ? 0 : lines.size() - 1;
    for (const auto& line : lines) length += line.size();
    std::u16string out;
    out.reserve(length);
    const auto& units = ShownUnits();
    for (const auto& line : lines) {
        // '\n' goes only between lines, never after the last one.
        if (&line != &lines.front()) out += u'\n';
        for (char c : line) out += units[static_cast<unsigned char>(c)];
    }
    return out;
}

std::string Cp1252UnitsFromDisplay(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // A surrogate pair gives two '?' here, one per unit, so byte offsets stay equal to text-area
    // positions.
    for (char16_t u : text) out += IsLineSeparator(u) ? '\n' : ByteOf(u);
    return out;
}

std::string Cp1252TextFromDisplay(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // A CR LF pair is consumed as one line end: i skips the LF, and u, still the CR, writes a
        // single "\r\n".
        if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        if (IsLineSeparator(u)) {
            out += "\r\n";
        } else if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out += kUnknown;  // one character, one '?'
            ++i;
        } else {
            out += ByteOf(u);
        }
    }
    return out;
}

}  // namespace mivra
