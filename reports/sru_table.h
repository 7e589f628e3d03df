#pragma once
// The fixed link between SRU codes of the income-tax forms and EU-BAS account
// numbers (tax assessment year 2007). Each code is stored as the short range
// text it was written in ("191-198", "2019,2029,2039,2049,205") and resolved
// into closed account ranges, so that asking whether a code covers an account
// is a binary search rather than a scan of a long number list.
//
// Notation of a range text: items separated by "," without blanks, each item
//   NN        accounts NN00-NN99
//   NNN       accounts NNN0-NNN9
//   NNNN      that one account
//   A-B       A and B of the same length (2, 3 or 4 digits): A filled up to
//             four digits with zeros to B filled up with nines
//             ("191-198" is 1910-1989, "30-37" is 3000-3799).
// Codes may cover the same accounts; there is no precedence, an account
// belongs to every code that covers it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivra {

// A closed range of account numbers: both ends belong to it.
struct AccountRange {
    int from = 0;
    int to = 0;

    bool operator==(const AccountRange&) const = default;
};

struct SruCodeEntry {
    int code = 0;            // three digits, 200-599
    std::string range_text;  // exactly as stored, e.g. "191-198"
    // Everything the range text covers: sorted, with overlapping and
    // adjacent ranges joined, so no two ranges touch.
    std::vector<AccountRange> accounts;

    bool operator==(const SruCodeEntry&) const = default;
};

// The codes that have an entry, in ascending code order. Codes without an
// entry (201, 600, ...) are simply absent and cover no account.
class SruTable {
  public:
    SruTable() = default;
    // Takes the entries in any order and keeps them sorted by code.
    explicit SruTable(std::vector<SruCodeEntry> entries);

    const std::vector<SruCodeEntry>& Entries() const { return entries_; }

    // The entry of `code`, or nullptr when the code has none.
    [[nodiscard]] const SruCodeEntry* Find(int code) const;

    bool operator==(const SruTable&) const = default;

  private:
    std::vector<SruCodeEntry> entries_;
};

// The ranges a range text covers, sorted and joined; an empty text covers
// nothing. Nothing when the text is not in the notation above (blanks, empty
// items, items of one or five digits, ranges with sides of different length
// or running backwards).
[[nodiscard]] std::optional<std::vector<AccountRange>> ResolveSruRangeText(
    std::string_view range_text);

// The built-in table: every code with its stored range text, resolved afresh.
[[nodiscard]] SruTable BuildSruTable();

// Whether the entry covers the account number.
[[nodiscard]] bool SruCodeCovers(const SruCodeEntry& entry, int account) noexcept;

// Whether `code` covers the account; false for a code without an entry.
[[nodiscard]] bool SruCodeCovers(const SruTable& table, int code, int account) noexcept;

// Every code that covers the account, in ascending order.
[[nodiscard]] std::vector<int> SruCodesCovering(const SruTable& table, int account);

}  // namespace mivra
