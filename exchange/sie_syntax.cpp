/*
 * Reads and writes the line syntax of SIE files. The writer maps Windows-1252 text to CP437
 * through byte tables built once from the CP437 table. It quotes fields where needed and, between
 * StartChecksum and EndChecksum, feeds the label and bare field bytes into a zlib CRC-32.
 * SieChecksumBytes and AppendSieChecksumBytes rebuild those same bytes from a record that has been
 * read, so a reader can compare them. SieRecordReader splits the bytes into lines, and each line
 * into a label, words and brace lists, all as views; SplitSieRecords copies them into owning
 * records. ParseSieAmount and ParseSieDate turn field text into öre and YYMMDD ledger dates.
 */
#include "exchange/sie_syntax.h"

#include <zlib.h>

#include <array>
#include <charconv>
#include <cstring>

#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The Unicode characters of CP437 0x80-0xFF.
constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The first code point of a UTF-8 text (the texts here are one character).
char32_t FirstCodePoint(std::string_view utf8) {
    auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(utf8[i]));
    };
    if (utf8.empty()) return 0;
    if (b(0) < 0x80) return b(0);
    if (b(0) < 0xE0 && utf8.size() >= 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (b(0) < 0xF0 && utf8.size() >= 3)
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    // Only one- to three-byte sequences are decoded. A four-byte or cut-short sequence gives 0,
    // which matches no entry of kCp437High, so its byte stays '?' in the maps.
    return 0;
}

struct CharMaps {
    std::array<char, 256> to437{};
    std::array<char, 256> from437{};
};

const CharMaps& Maps() {
    // Built once, on first use. to437 turns a Windows-1252 byte into CP437 and from437 does the
    // reverse. Bytes 0x20-0x7F map to themselves, and control bytes below 0x20, tab included,
    // become '?'.
    static const CharMaps maps = [] {
        CharMaps m;
        for (int c = 0; c < 256; ++c) {
            m.to437[static_cast<std::size_t>(c)] = c < 0x20 ? '?' : static_cast<char>(c);
            m.from437[static_cast<std::size_t>(c)] = c < 0x20 ? '?' : static_cast<char>(c);
        }
        // The high half starts as '?' and is filled only where a Windows-1252 character's code
        // point also appears in the CP437 table, so a character that only one of the two sets
        // holds becomes '?'.
        for (int c = 0x80; c < 0x100; ++c) {
            m.to437[static_cast<std::size_t>(c)] = '?';
            m.from437[static_cast<std::size_t>(c)] = '?';
        }
        for (int c = 0x80; c < 0x100; ++c) {
            char32_t cp = FirstCodePoint(Utf8FromCp1252(std::string(1, static_cast<char>(c))));
            for (std::size_t i = 0; i < kCp437High.size(); ++i) {
                if (kCp437High[i] == cp) {
                    // Index i of the table is CP437 byte 0x80 + i.
                    m.to437[static_cast<std::size_t>(c)] = static_cast<char>(0x80 + i);
                    m.from437[0x80 + i] = static_cast<char>(c);
                }
            }
        }
        return m;
    }();
    return maps;
}

std::string MapBytes(std::string_view text, const std::array<char, 256>& map) {
    std::string out(text.size(), ' ');
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = map[static_cast<unsigned char>(text[i])];
    return out;
}

// Empty fields, and fields with a blank, tab, quote or brace, are quoted; without quotes the
// reader would split or misread them.
bool NeedsQuotes(std::string_view text) {
    return text.empty() || text.find_first_of(" \t\"{}") != std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string Cp437FromCp1252(std::string_view text) { return MapBytes(text, Maps().to437); }
// The text holds when no byte other than a literal '?' turns into '?', that is, when the
// conversion loses nothing; a tab counts as lost.
bool Cp437Holds(std::string_view text) {
    const std::array<char, 256>& map = Maps().to437;
    for (char c : text) {
        if (c != '?' && map[static_cast<unsigned char>(c)] == '?') return false;
    }
    return true;
}
std::string Cp1252FromCp437(std::string_view text) { return MapBytes(text, Maps().from437); }
void AppendCp1252FromCp437(std::vector<char>& out, std::string_view text) {
    const std::array<char, 256>& map = Maps().from437;
    for (char c : text) out.push_back(map[static_cast<unsigned char>(c)]);
}

// True only when the whole text passes these UTF-8 checks and has at least one multi-byte
// sequence, so pure ASCII gives false. Example: C3 A9 gives true, while a lone E9 gives false
// because it announces three bytes.
bool IsMultiByteUtf8(std::string_view bytes) {
    bool multi = false;
    for (std::size_t i = 0; i < bytes.size();) {
        auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t n = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        if (n == 0 || i + n > bytes.size()) return false;
        if (n == 2 && c < 0xC2) return false;  // overlong
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        multi = multi || n > 1;
        i += n;
    }
    return multi;
}

// Continues a zlib CRC-32 from crc; a fresh sum starts from 0.
std::uint32_t SieCrc(std::uint32_t crc, std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Each SieOut is either an empty list or one text field. A list is written as {} without summing,
// which matches the checksum bytes of a list with no items.
void SieWriter::Record(std::string_view label, const std::vector<SieOut>& fields) {
    Begin(label);
    for (const SieOut& f : fields) {
        if (f.list) {
            EmptyList();
        } else {
            Field(f.text);
        }
    }
    End();
}

// The label enters the checksum with no separator, just as AppendSieChecksumBytes rebuilds it.
void SieWriter::Begin(std::string_view label) {
    out_ += label;
    Sum(label);
}

// Converts to CP437 in field_, a reused buffer, before Put sums and quotes it.
void SieWriter::Field(std::string_view text) {
    const auto& to437 = Maps().to437;
    field_.clear();
    for (char c : text) field_ += to437[static_cast<unsigned char>(c)];
    Put(field_);
}

void SieWriter::Number(int value) {
    std::array<char, 16> digits{};
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ec;  // 16 characters hold any int
    Put(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// AppendDecimal's comma becomes a dot, the decimal sign ParseSieAmount reads.
void SieWriter::Amount(double value) {
    field_.clear();
    AppendDecimal(field_, value);
    for (char& c : field_)
        if (c == ',') c = '.';
    Put(field_);
}

void SieWriter::EmptyList() { out_ += " {}"; }

// Line ends are CR LF and are not summed.
void SieWriter::End() { out_ += "\r\n"; }

// The checksum takes the bare CP437 text, before the space and any quotes are added. Inside quotes
// only a quote gets a backslash, the one escape Word undoes.
void SieWriter::Put(std::string_view cp437) {
    Sum(cp437);
    out_ += ' ';
    if (!NeedsQuotes(cp437)) {
        out_ += cp437;
        return;
    }
    out_ += '"';
    for (char c : cp437) {
        if (c == '"') out_ += '\\';
        out_ += c;
    }
    out_ += '"';
}

void SieWriter::Sum(std::string_view bytes) {
    // Bytes gather in pending_ and are hashed once they reach 64 KiB, so a file of many short
    // fields makes few crc32 calls; EndChecksum hashes whatever is left.
    if (!summing_) return;
    // Summed in large pieces: a CRC continued piece by piece is the CRC of the whole.
    constexpr std::size_t kPiece = 1 << 16;
    pending_ += bytes;
    if (pending_.size() >= kPiece) {
        crc_ = SieCrc(crc_, pending_);
        pending_.clear();
    }
}

// Writes a line unchanged and unsummed.
void SieWriter::Line(std::string_view raw) {
    out_ += raw;
    out_ += "\r\n";
}

// The opening #KSUMMA is written before summing starts, so it is not part of its own sum.
void SieWriter::StartChecksum() {
    Record("#KSUMMA");
    crc_ = 0;
    pending_.clear();
    summing_ = true;
}

// The rest of pending_ is hashed and summing is switched off before the closing #KSUMMA, which
// carries the CRC in decimal and so stays out of the sum.
void SieWriter::EndChecksum() {
    crc_ = SieCrc(crc_, pending_);
    pending_.clear();
    summing_ = false;
    Record("#KSUMMA", {{std::to_string(crc_)}});
}

std::string SieAmountText(double value) {
    std::string text;
    AppendDecimal(text, value);
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

// A ledger date whose digits start with 99 lies in 1999 and any other in 20xx, matching the
// 1999-2098 range ParseSieDate accepts. For example, 991231 becomes 19991231.
std::string SieDateText(std::int32_t ledger_date) {
    std::string digits = FormatLedgerDate(ledger_date);
    return (digits.starts_with("99") ? "19" : "20") + digits;
}

SieRecordReader::SieRecordReader(std::string_view bytes) : bytes_(bytes) {}

// A quoted word runs to the next quote not preceded by a backslash, or to the line end when
// unclosed. It is returned as a view into the line unless it held \", in which case an unescaped
// copy is kept in unescaped_ until the next record. An unquoted word ends at a blank, and inside a
// list also at '}'.
std::string_view SieRecordReader::Word(std::string_view line, std::size_t& pos, bool in_list) {
    if (pos < line.size() && line[pos] == '"') {
        const std::size_t first = ++pos;
        bool escaped = false;
        while (pos < line.size() && line[pos] != '"') {
            // Only \" is an escape; every other backslash stands for itself.
            if (line[pos] == '\\' && pos + 1 < line.size() && line[pos + 1] == '"') {
                escaped = true;
                ++pos;
            }
            ++pos;
        }
        std::string_view raw = line.substr(first, pos - first);
        if (pos < line.size()) ++pos;  // the closing quote; a missing one ends at the line end
        if (!escaped) return raw;
        std::string& text = unescaped_.emplace_back();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '"') ++i;
            text += raw[i];
        }
        return text;
    }
    const std::size_t first = pos;
    while (pos < line.size() && !IsBlank(line[pos]) && !(in_list && line[pos] == '}')) ++pos;
    return line.substr(first, pos - first);
}

// Returns the next non-blank line as a record, or null at the end. The record, its fields and its
// items are reused views into the bytes, so they hold only until the next call and only while the
// bytes live.
const SieRecordView* SieRecordReader::Next() {
    while (start_ < bytes_.size()) {
        const char* nl = static_cast<const char*>(
            std::memchr(bytes_.data() + start_, '\n', bytes_.size() - start_));
        const std::size_t stop = nl ? static_cast<std::size_t>(nl - bytes_.data()) : bytes_.size();
        // A CR before the LF is dropped, so CR LF files and LF files read alike.
        const std::size_t end = stop > start_ && bytes_[stop - 1] == '\r' ? stop - 1 : stop;
        const std::size_t begin = start_;
        start_ = stop + 1;
        // Blank lines are still counted, so line numbers match the file.
        ++line_no_;
        std::string_view line = bytes_.substr(begin, end - begin);
        std::size_t pos = 0;
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos >= line.size()) continue;

        SieRecordView& r = record_;
        r.label.clear();
        r.line = line_no_;
        r.begin = begin;
        r.end = end;
        fields_.clear();
        items_.clear();
        item_ranges_.clear();
        unescaped_.clear();
        // A lone brace line gets that brace as its label. A line starting with anything other than
        // '#' or a brace gets an empty label and no fields.
        if (line[pos] == '{' || line[pos] == '}') {
            r.label += line[pos];
        } else if (line[pos] == '#') {
            std::size_t label_end = pos;
            while (label_end < line.size() && !IsBlank(line[label_end])) ++label_end;
            for (std::size_t i = pos; i < label_end; ++i) {
                char c = line[i];
                // Labels are upper-cased, so #konto and #KONTO are the same record.
                r.label += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            }
            pos = label_end;
            while (true) {
                while (pos < line.size() && IsBlank(line[pos])) ++pos;
                if (pos >= line.size()) break;
                SieFieldView& field = fields_.emplace_back();
                if (line[pos] != '{') {
                    field.text = Word(line, pos, false);
                    continue;
                }
                field.list = true;
                const std::size_t first_item = items_.size();
                // A list's items run to '}'; an unclosed list ends at the line end.
                ++pos;
                while (true) {
                    while (pos < line.size() && IsBlank(line[pos])) ++pos;
                    if (pos >= line.size()) break;
                    if (line[pos] == '}') {
                        ++pos;
                        break;
                    }
                    items_.push_back(Word(line, pos, true));
                }
                // Only index ranges are kept here, because items_ may still grow and move its
                // elements.
                item_ranges_.push_back({fields_.size() - 1, first_item, items_.size()});
            }
        }
        // The items are pointed at only now that none of them moves any more.
        for (const ItemRange& range : item_ranges_) {
            fields_[range.field].items = std::span<const std::string_view>(
                items_.data() + range.first, range.last - range.first);
        }
        r.fields = fields_;
        return &r;
    }
    return nullptr;
}

// Copies each view into an owning record, since the reader overwrites its views on every Next.
std::vector<SieRecord> SplitSieRecords(std::string_view bytes) {
    std::vector<SieRecord> records;
    SieRecordReader reader(bytes);
    while (const SieRecordView* view = reader.Next()) {
        SieRecord& r = records.emplace_back();
        r.label = view->label;
        r.line = view->line;
        r.begin = view->begin;
        r.end = view->end;
        for (const SieFieldView& f : view->fields) {
            SieField& field = r.fields.emplace_back();
            field.text = f.text;
            field.list = f.list;
            field.items.assign(f.items.begin(), f.items.end());
        }
    }
    return records;
}

// The checksummed bytes of a record are its label, field texts and list items joined with no
// spaces, quotes or braces, the same bytes SieWriter sums.
void AppendSieChecksumBytes(std::string& out, const SieRecordView& record) {
    out += record.label;
    for (const SieFieldView& f : record.fields) {
        out += f.text;
        for (std::string_view item : f.items) out += item;
    }
}

// The owning-record twin of AppendSieChecksumBytes; it builds the same bytes.
std::string SieChecksumBytes(const SieRecord& record) {
    std::string bytes = record.label;
    for (const SieField& f : record.fields) {
        bytes += f.text;
        for (const std::string& item : f.items) bytes += item;
    }
    return bytes;
}

// Reads whole kronor with up to two decimals and an optional leading sign, and returns öre.
// Example: "-12.5" gives whole 12 and cents 50, so -1250, and "12." gives 1200. ".5", "1,5" and
// "1.234" are refused.
std::optional<std::int64_t> ParseSieAmount(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::string_view whole = text;
    std::string_view decimals;
    if (auto dot = text.find('.'); dot != std::string_view::npos) {
        whole = text.substr(0, dot);
        decimals = text.substr(dot + 1);
    }
    auto digits = [](std::string_view s) {
        return s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // 13 digits of kronor lie far beyond any balance a ledger can hold and
    // keep the sum of a whole file inside 64 bits.
    if (whole.empty() || whole.size() > 13 || !digits(whole) || decimals.size() > 2 ||
        !digits(decimals)) {
        return std::nullopt;
    }
    std::int64_t ore = 0;
    for (char c : whole) ore = ore * 10 + (c - '0');
    std::string cents(decimals);
    // A single decimal is padded with a zero, so 5 tenths read as 50 öre.
    cents.resize(2, '0');
    ore = ore * 100 + (cents[0] - '0') * 10 + (cents[1] - '0');
    return negative ? -ore : ore;
}

// Takes YYYYMMDD and returns the ledger's YYMMDD number. "20240229" gives 240229, accepted because
// 2024 is a leap year; years outside 1999-2098 are refused.
std::optional<std::int32_t> ParseSieDate(std::string_view text) {
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int year = 0;
    std::from_chars(text.data(), text.data() + 4, year);
    if (year < 1999 || year > 2098) return std::nullopt;
    // Within 1999-2098 the two-digit year decides leap years exactly as the
    // ledger's own date check does.
    std::string_view six = text.substr(2);
    std::int32_t date = 0;
    std::from_chars(six.data(), six.data() + six.size(), date);
    if (!LedgerDateExists(date)) return std::nullopt;
    return date;
}

}  // namespace mivra
