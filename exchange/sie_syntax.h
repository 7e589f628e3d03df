#pragma once
// The syntax of SIE files, the exchange format Swedish accounting programs use
// to hand a fiscal year to each other: records of a label and fields on lines
// of their own, CP437 bytes, quoted fields, object lists in braces and the
// #KSUMMA checksum. Nothing here knows what a record means; sie_export and
// sie_import do.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mivra {

// ---- Characters ---------------------------------------------------------

// Windows-1252 to CP437; a character CP437 lacks becomes '?', and so does a
// control character, which no field may carry.
std::string Cp437FromCp1252(std::string_view text);
// Whether every character of the Windows-1252 text has a CP437 byte, so that
// Cp437FromCp1252 writes no '?' of its own.
bool Cp437Holds(std::string_view text);
// CP437 to Windows-1252; a character Windows-1252 lacks (box drawing, Greek)
// becomes '?'.
std::string Cp1252FromCp437(std::string_view text);
// The same, appended to `out`.
void AppendCp1252FromCp437(std::vector<char>& out, std::string_view text);
// Whether the bytes are valid UTF-8 holding at least one multi-byte sequence.
bool IsMultiByteUtf8(std::string_view bytes);

// ---- The checksum ---------------------------------------------------------

// CRC-32 as zlib computes it, continued from `crc` (0 to start).
std::uint32_t SieCrc(std::uint32_t crc, std::string_view bytes);

// ---- Writing --------------------------------------------------------------

// A field as written: plain text (Windows-1252) or an object list, which an
// export only ever writes empty ("{}").
struct SieOut {
    std::string text;
    bool list = false;
};

// Writes records with CR LF line ends and one space between fields, quoting a
// field that is empty or holds a blank (or a quote or brace, which would
// otherwise be read as syntax), and keeps the checksum of every record written
// while the checksum is running.
class SieWriter {
  public:
    void Record(std::string_view label, const std::vector<SieOut>& fields = {});
    // The same record written a field at a time, for the records written by
    // the thousand: nothing is allocated per field.
    void Begin(std::string_view label);
    void Field(std::string_view text);  // Windows-1252
    void Number(int value);
    void Amount(double value);  // as SieAmountText writes it
    void EmptyList();
    void End();
    void Line(std::string_view raw);  // "{" or "}": braces are not part of the checksum
    void StartChecksum();             // writes the opening #KSUMMA
    void EndChecksum();               // writes the closing #KSUMMA with the value
    void Reserve(std::size_t bytes) { out_.reserve(bytes); }
    std::string& bytes() { return out_; }

  private:
    // A field already in CP437, quoted as it needs.
    void Put(std::string_view cp437);
    void Sum(std::string_view bytes);

    std::string out_;
    std::string field_;    // the field being written, reused
    std::string pending_;  // checksummed bytes not yet added to crc_
    std::uint32_t crc_ = 0;
    bool summing_ = false;
};

// An amount as the format writes it: "." and two decimals, a minus for
// credit, never a plus, rounded as every report rounds it.
std::string SieAmountText(double value);
// A LedgerDate (YYMMDD, 99 meaning 1999, else 20YY) as YYYYMMDD.
std::string SieDateText(std::int32_t ledger_date);

// ---- Reading --------------------------------------------------------------

// A field as read: its text with the quotes and escapes taken away (still in
// the file's own bytes), or the items of an object list.
struct SieField {
    std::string text;
    bool list = false;
    std::vector<std::string> items;
};

struct SieRecord {
    std::string label;  // upper case, with '#'; "{" and "}" for the brace lines
    std::vector<SieField> fields;
    int line = 0;  // 1-based
    // Where the record's line lies in the file, line end excluded.
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A record as the reader hands it over: views into the file's bytes (a
// quoted text with \" in it into the reader's own copy), valid until the
// next record is read. Reading a file this way allocates nothing per record.
struct SieFieldView {
    std::string_view text;
    bool list = false;
    std::span<const std::string_view> items;
};

struct SieRecordView {
    std::string label;  // as SieRecord's; short enough to need no allocation
    std::span<const SieFieldView> fields;
    int line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The records of the bytes one at a time, split as SplitSieRecords splits them.
class SieRecordReader {
  public:
    explicit SieRecordReader(std::string_view bytes);
    // The next record; nothing after the last.
    const SieRecordView* Next();

  private:
    std::string_view Word(std::string_view line, std::size_t& pos, bool in_list);

    struct ItemRange {
        std::size_t field, first, last;
    };
    std::string_view bytes_;
    std::size_t start_ = 0;
    int line_no_ = 0;
    SieRecordView record_;
    std::vector<SieFieldView> fields_;
    std::vector<std::string_view> items_;
    std::vector<ItemRange> item_ranges_;
    std::deque<std::string> unescaped_;  // a deque: its strings stay where they are
};

// Splits the bytes into records. Lines may end in CR LF or LF; blanks and TABs
// separate fields; a line that holds only blanks is skipped. A line that is
// not a record (no '#' first) is kept with an empty label so the reader can
// say where the file stops being SIE.
std::vector<SieRecord> SplitSieRecords(std::string_view bytes);

// What a record contributes to the checksum: its label and its fields' text
// (list items included), with nothing between them.
std::string SieChecksumBytes(const SieRecord& record);
void AppendSieChecksumBytes(std::string& out, const SieRecordView& record);

// An amount field in öre: an optional sign, digits, and at most two decimals
// after a '.'. Nothing for anything else, more decimals included.
std::optional<std::int64_t> ParseSieAmount(std::string_view text);
// A YYYYMMDD field as a LedgerDate; nothing when it is not a date the ledger
// can hold (1999-2098).
std::optional<std::int32_t> ParseSieDate(std::string_view text);

}  // namespace mivra
