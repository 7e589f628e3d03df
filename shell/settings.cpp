/*
 * Writes and reads the one-line settings file and the recent-ledger file in the data folder.
 * FormatSettingsLine and ParseSettings are a pair: six blank-padded number zones, then the export
 * program, then an optional signature line, with ReadField doing the field splitting for both the
 * settings and the recent file. Texts pass through EncodeFileText on the way out and
 * DecodeFileText on the way in. Reading falls back to defaults; writing goes through
 * WriteFileAtomically and reports its result.
 */
#include "shell/settings.h"

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/cp1252.h"

namespace mivra {
namespace {

constexpr const char* kSignatureKey = "Signatur=";

// Non-negative values get a leading blank where negatives carry their minus sign, then the text is
// padded to 14 characters; 0 gives " 0" plus twelve blanks, -1 gives "-1" plus twelve. No int16
// text exceeds 6 characters, so nothing is ever cut.
std::string Zone(std::int16_t value) {
    std::string s = value < 0 ? std::to_string(value) : " " + std::to_string(value);
    if (s.size() < 14) s.resize(14, ' ');
    return s;
}

// Checks lead bytes and the count of continuation bytes only; false for pure ASCII as well as for
// anything not shaped as UTF-8, so both of those are decoded as Windows-1252.
bool IsValidUtf8NonAscii(const std::string& bytes) {
    bool non_ascii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        auto c = static_cast<unsigned char>(bytes[i]);
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0) return false;
        if (extra > 0) non_ascii = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return non_ascii;
}

// A delimited field from `pos`: blanks skipped; quoted, or up to a comma or the line end.
std::string ReadField(const std::string& s, std::size_t& pos, bool number) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    std::string out;
    // Numbers are never read as quoted; a text without a closing quote runs to the end of the
    // bytes, leaving `pos` past the end, which every later loop's bound check tolerates.
    if (!number && pos < s.size() && s[pos] == '"') {
        std::size_t end = s.find('"', pos + 1);
        if (end == std::string::npos) end = s.size();
        out = s.substr(pos + 1, end - pos - 1);
        pos = end + 1;
    } else {
        // A number also stops at a blank, so "0" followed by the next zone's padding reads as one
        // field.
        while (pos < s.size() && s[pos] != ',' && s[pos] != '\r' && s[pos] != '\n' &&
               !(number && s[pos] == ' ')) {
            out += s[pos++];
        }
    }
    // Past the delimiter: blanks, then one comma.
    while (pos < s.size() && s[pos] == ' ') ++pos;
    if (pos < s.size() && s[pos] == ',') ++pos;
    if (!number) {
        while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    return out;
}

// The whole file as raw bytes; nullopt only when it cannot be opened.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

// Falls back to the UTF-8 unchanged when any character has no Windows-1252 form.
std::string EncodeFileText(const std::string& utf8) {
    auto cp = Cp1252FromUtf8(utf8);
    return cp ? *cp : utf8;
}

std::string DecodeFileText(const std::string& bytes) {
    return IsValidUtf8NonAscii(bytes) ? bytes : Utf8FromCp1252(bytes);
}

std::string FormatSettingsLine(const Settings& s) {
    const EntryTools& t = s.tools;
    std::string line = Zone(t.datum) + Zone(t.kontonamn) + Zone(t.markor) + Zone(t.belopp) +
                       Zone(t.bekrafta) + Zone(t.piltangenter);
    std::string program = EncodeFileText(s.export_program);
    // Unquoted, a comma or line end would end the path and leading blanks
    // would be skipped as the space before the field.
    const bool needs_quotes =
        program.find_first_of(",\r\n") != std::string::npos || program.starts_with(' ');
    if (needs_quotes) program = "\"" + program + "\"";
    // The program follows the last zone with no comma; the reader's number fields stop at the
    // padding, then skip it.
    std::string out = line + program + "\r\n";
    // The signature is not quoted: the reader takes the rest of its line as it stands.
    if (!s.signature.empty())
        out += std::string(kSignatureKey) + EncodeFileText(s.signature) + "\r\n";
    return out;
}

Settings ParseSettings(const std::string& bytes) {
    Settings s;
    // The search starts after the first line end, so the first line is never taken as a signature;
    // with several signature lines the last one wins. A missing line end makes substr run to the
    // end of the bytes.
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at)) {
        ++at;
        if (bytes.compare(at, std::strlen(kSignatureKey), kSignatureKey) != 0) continue;
        std::size_t start = at + std::strlen(kSignatureKey);
        std::string value = bytes.substr(start, bytes.find_first_of("\r\n", start) - start);
        s.signature = DecodeFileText(value);
    }
    std::int16_t* flags[] = {&s.tools.datum,  &s.tools.kontonamn, &s.tools.markor,
                             &s.tools.belopp, &s.tools.bekrafta,  &s.tools.piltangenter};
    std::size_t pos = 0;
    for (auto* flag : flags) {
        if (pos >= bytes.size()) return s;
        std::string field = ReadField(bytes, pos, true);
        try {
            std::size_t used = 0;
            int v = std::stoi(field, &used);
            // `used` must cover the whole field, so "12x" is rejected; an empty field or a value
            // beyond int makes stoi throw, and both keep the default.
            if (used == field.size() && v >= -32768 && v <= 32767)
                *flag = static_cast<std::int16_t>(v);
        } catch (...) {
            // An unreadable value keeps its default.
        }
    }
    if (pos >= bytes.size()) return s;
    std::string program = ReadField(bytes, pos, false);
    // An empty program field keeps the default export program.
    if (!program.empty()) s.export_program = DecodeFileText(program);
    return s;
}

std::string ParseRecentFile(const std::string& bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] == ' ') ++pos;
    if (pos < bytes.size() && bytes[pos] == '"')
        return DecodeFileText(ReadField(bytes, pos, false));
    // Unquoted, as older versions wrote every path: the whole line, since a
    // path may well hold a comma ("Bok, 2016.bok").
    std::string line = bytes.substr(pos, bytes.find_first_of("\r\n", pos) - pos);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return DecodeFileText(line);
}

Settings LoadSettingsFile(const std::string& folder) {
    auto bytes = ReadFile(folder + "/" + kSettingsFileName);
    return bytes ? ParseSettings(*bytes) : Settings{};
}

bool SaveSettingsFile(const std::string& folder, const Settings& s) {
    return WriteFileAtomically(folder + "/" + kSettingsFileName, FormatSettingsLine(s));
}

std::optional<std::string> ReadRecentFile(const std::string& folder) {
    auto bytes = ReadFile(folder + "/" + kRecentFileName);
    if (!bytes) return std::nullopt;
    return ParseRecentFile(*bytes);
}

bool WriteRecentFile(const std::string& folder, const std::string& ledger_path) {
    std::string path = folder + "/" + kRecentFileName;
    if (FileExists(path)) {
        std::error_code ec;
        // Adds owner write to an existing file before it is replaced; a failure here is ignored
        // and left to the write itself.
        std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ec);
    }
    // Absolute, so the next start finds it from whatever folder it is run in.
    std::string stored = ledger_path;
    std::error_code ec;
    auto absolute = std::filesystem::absolute(ledger_path, ec);
    if (!ec) stored = absolute.lexically_normal().string();
    std::string text = EncodeFileText(stored);
    // Quoted only when it holds a comma, so a reader that ends the field at a comma, as ReadField
    // does, still gets the whole path.
    if (text.find(',') != std::string::npos) text = "\"" + text + "\"";
    return WriteFileAtomically(path, text + "\r\n");
}

}  // namespace mivra
