/*
 * Converts between Windows-1252 bytes and UTF-8, and changes case and trims blanks in Windows-1252
 * text. Both directions share the 32-entry table for bytes 80-9F. Decoding maps each byte to a
 * code point and writes it as UTF-8. Encoding reads one UTF-8 character at a time and searches the
 * same table backwards. Every other byte stands for the code point of equal value, and the case
 * functions shift by 0x20 except for four letters inside 80-9F.
 */
#include "text/cp1252.h"

#include <array>
#include <cstdint>

namespace mivra {
namespace {

// Code points of bytes 80-9F; the rest of the range maps to itself.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CodePoint(unsigned char byte) {
    // Byte 0x80 gives U+20AC, which AppendUtf8 then writes as E2 82 AC.
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> ByteFor(char32_t cp) {
    // Below 80 and A0-FF the code point is the byte; any other code point is searched linearly in
    // the table, so U+20AC finds index 0 (byte 0x80) and U+0100 finds nothing.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Three bytes are enough for what CodePoint yields, whose largest value is U+2122.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 character at `pos`; nothing when malformed.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos) {
    auto lead = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        // An invalid lead, such as a lone continuation byte, is consumed by itself so the caller
        // keeps moving.
        ++pos;
        return std::nullopt;
    }
    ++pos;
    for (int i = 0; i < extra; ++i) {
        // On a short or broken sequence the position is left at the byte that broke it, and the
        // next call reads that byte as a lead.
        if (pos >= s.size()) return std::nullopt;
        auto c = static_cast<unsigned char>(s[pos]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return cp;
}

std::optional<std::string> Encode(std::string_view utf8, bool lossy) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto cp = NextCodePoint(utf8, pos);
        std::optional<unsigned char> byte = cp ? ByteFor(*cp) : std::nullopt;
        if (!byte) {
            if (!lossy) return std::nullopt;
            // Each failing character becomes exactly one '?', so lossy mode never returns nothing.
            out += '?';
            continue;
        }
        out += static_cast<char>(*byte);
    }
    return out;
}

}  // namespace

std::string Utf8FromCp1252(std::string_view bytes) {
    std::string out;
    // Bytes 80-FF need two or three UTF-8 bytes each, so this is only a starting size and the
    // string grows further when needed.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> Cp1252FromUtf8(std::string_view utf8) { return Encode(utf8, false); }

// Dereferencing is sound because Encode fails only when lossy is false.
std::string Cp1252FromUtf8Lossy(std::string_view utf8) { return *Encode(utf8, true); }

char UpperCp1252(char c) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
    // 0xF7 is ÷, which has no case. ß (DF) lies below the range and stays, so å (E5) becomes Å
    // (C5).
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
    switch (b) {
        case 0x9A:
            return static_cast<char>(0x8A);  // š
        case 0x9C:
            return static_cast<char>(0x8C);  // œ
        case 0x9E:
            return static_cast<char>(0x8E);  // ž
        case 0xFF:
            return static_cast<char>(0x9F);  // ÿ
        default:
            return c;
    }
}

char LowerCp1252(char c) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
    // 0xD7 is ×, the counterpart of the ÷ left out above.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);
    switch (b) {
        case 0x8A:
            return static_cast<char>(0x9A);
        case 0x8C:
            return static_cast<char>(0x9C);
        case 0x8E:
            return static_cast<char>(0x9E);
        case 0x9F:
            return static_cast<char>(0xFF);
        default:
            return c;
    }
}

std::string UpperCp1252(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) c = UpperCp1252(c);
    return out;
}

std::string PadField(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    // "KASSA" at width 8 gives "KASSA   ", and at width 3 gives "KAS".
    out.resize(width, ' ');
    return out;
}

std::string_view TrimRight(std::string_view text) {
    auto end = text.find_last_not_of(' ');
    // Empty or all-blank text gives an empty view, and the result refers to the caller's storage.
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view Trim(std::string_view text) {
    auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    return TrimRight(text.substr(start));
}

}  // namespace mivra
