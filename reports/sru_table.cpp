/*
 * Turns the built-in list of SRU codes and their range texts into an SruTable, and answers which
 * codes cover a given account. The parser (ResolveItem, ForEachItem) is constexpr, so the same
 * code checks the whole list when the program is compiled and resolves it at run time in
 * BuildSruTable. ResolveSruRangeText sorts and joins each code's ranges, and the SruTable
 * constructor sorts entries by code. Find and SruCodeCovers rely on both orders for their binary
 * searches, while SruCodesCovering walks every entry.
 */
#include "reports/sru_table.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace mivra {
namespace {

// Bounds that the compile-time check enforces on every stored code; a code outside 200-599 fails
// the build.
constexpr int kFirstSruCode = 200;
constexpr int kLastSruCode = 599;
// An item of two or three digits is padded up to this length, so every resolved account number has
// four digits.
constexpr std::size_t kAccountDigits = 4;
constexpr std::size_t kShortestItem = 2;

struct StoredRangeText {
    int code;
    std::string_view range_text;
};

// Valid for the tax assessment year 2007, EU-BAS only. Identical texts under
// different codes (509/510, 578/590, 596/599) stay as they are: each code is
// reported on its own, so an account may show up under both.
constexpr StoredRangeText kStoredRangeTexts[] = {
    {200, "191-198"},
    {202, "181,188"},
    {203, "182-183,186,189"},
    {204, "15"},
    {205, "17"},
    {206, "164"},
    {207, "165"},
    {219, "14"},
    {220, "160-163,166-169"},
    {230, "1310-1311,1313,1316,1318,133"},
    {231, "1312,1314"},
    {233, "135,136,138,139"},
    {234, "10"},
    {235, "113-114,1291"},
    {236, "120-128,1290,1292-1299"},
    {237, "110-112,115-119"},
    {241, "132,134"},
    {300, "244-248,2491"},
    {301, "25,266,271-273"},
    {302, "225,229"},
    {304, "222"},
    {305, "29"},
    {307, "261-265"},
    {310, "242"},
    {319, "241,243,2490,2499,274-279,2800-2892,2894-2899"},
    {320, "221"},
    {321, "2393,2893"},
    {329, "2300-2392,2394-2399"},
    {330, "215"},
    {339, "2110-2129,216-219"},
    {342, "2122"},
    {343, "2123"},
    {344, "2124"},
    {345, "2125"},
    {346, "2126"},
    {347, "2127"},
    {350, "2081-2083"},
    {351, "2084-2088"},
    {354, "209"},
    {360, "2010,2016,2020,2030,2040,2060-2068,2070"},
    {362, "2011-2013,2021-2023,2031-2033,2041-2043"},
    {363, "2017-2018,2024-2028,2034-2038,2044-2048"},
    {364, "2013"},
    {365, "2011-2012,2014"},
    {366, "2017"},
    {367, "2018"},
    {368, "2019,2029,2039,2049,205"},
    {369, "2019"},
    {400, "30-37"},
    {401, "390-396,398-399,791,871"},
    {402, "38"},
    {500, "40-45,47,491-492,4931,496,498"},
    {501, "46"},
    {509, "490,4930,4932,494-495,497,499"},
    {510, "490,4930,4932,494-495,497,499"},
    {511, "7411,7570,7580"},
    {512, "70-72"},
    {514, "7300-7384,7386-7399"},
    {520, "751,753,757,758,759"},
    {524, "74,755"},
    {526, "517"},
    {527, "76"},
    {528, "50,510-516,518-519"},
    {529, "52"},
    {530, "53,55,60-69,774,779,794-796,799,875"},
    {531, "54"},
    {536, "561,7385"},
    {538, "560,562-569,57,58"},
    {541, "59"},
    {550, "802,812,822,835"},
    {552, "397"},
    {553, "771-773"},
    {554, "776-778"},
    {556, "797"},
    {559, "783"},
    {560, "782"},
    {561, "781"},
    {564, "801,811,803,813"},
    {565, "821"},
    {566, "8230,8231,8330,8331,8430,8431"},
    {567, "8236,8336,8436"},
    {568, "820,825-826,830-831,834,836,838-839"},
    {569, "837,840-842,844-849"},
    {570, "807,817,827,829,832"},
    {571, "808,818,828"},
    {578, "885"},
    {586, "8811"},
    {589, "8819"},
    {590, "885"},
    {593, "8819,8829,8839,8849,8860,8865-8869,887,8880,8882,8886,8890,8891,8896,8899"},
    {594, "8811,8821,8831,8841,8861-8864,8881,8885,8892,8894"},
    {596, "899"},
    {598, "891-898"},
    {599, "899"},
};

// An empty text is refused here, which also refuses empty items such as the one after a trailing
// comma in "15,".
constexpr bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digits as a four-digit account number, the missing low digits all `fill`.
constexpr int PaddedAccount(std::string_view digits, char fill) {
    // Worked example: "15" with fill '0' gives 1500 and with fill '9' gives 1599, while "2013"
    // stays 2013 whatever the fill. The caller must pass only digits of at most four characters.
    int value = 0;
    for (std::size_t i = 0; i < kAccountDigits; ++i) {
        const char c = i < digits.size() ? digits[i] : fill;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Rejects one-digit and five-digit items, as well as anything that is not all digits.
constexpr bool IsPrefix(std::string_view text) {
    return text.size() >= kShortestItem && text.size() <= kAccountDigits && IsDigits(text);
}

// One item of a range text: a two-, three- or four-digit prefix, or two
// prefixes of the same length joined by "-".
constexpr std::optional<AccountRange> ResolveItem(std::string_view item) {
    // Without a dash, both sides are the whole item, so "164" becomes 1640-1649. An item such as
    // "1-2-3" leaves a high side of "2-3", which fails IsDigits.
    const std::size_t dash = item.find('-');
    const std::string_view low = dash == std::string_view::npos ? item : item.substr(0, dash);
    const std::string_view high = dash == std::string_view::npos ? item : item.substr(dash + 1);
    // Sides of different length, such as "15-160", are refused rather than padded unevenly.
    if (!IsPrefix(low) || !IsPrefix(high) || low.size() != high.size()) return std::nullopt;
    // For example, "191-198" resolves to 1910 (low filled with zeros) through 1989 (high filled
    // with nines).
    const AccountRange range{PaddedAccount(low, '0'), PaddedAccount(high, '9')};
    // Refuses backward ranges such as "198-191". Equal sides are allowed and give a single
    // prefix's block.
    if (range.from > range.to) return std::nullopt;
    return range;
}

// Calls `on_item` for each comma-separated item; false as soon as one is refused.
template <typename OnItem>
constexpr bool ForEachItem(std::string_view range_text, OnItem on_item) {
    // An empty text has no items and counts as accepted. The table check refuses empty texts
    // separately.
    if (range_text.empty()) return true;
    for (;;) {
        const std::size_t comma = range_text.find(',');
        // When no comma is left, substr(0, npos) takes the rest of the text as the last item.
        const auto range = ResolveItem(range_text.substr(0, comma));
        // Items before the refused one have already been passed to on_item, so callers must
        // discard what they collected.
        if (!range) return false;
        on_item(*range);
        if (comma == std::string_view::npos) return true;
        range_text.remove_prefix(comma + 1);
    }
}

constexpr bool StoredTableIsSound() {
    // Starting one below the first code lets the first entry pass the strictly-increasing test.
    // Because the test is strict, a duplicate code also fails the build.
    int previous_code = kFirstSruCode - 1;
    for (const auto& stored : kStoredRangeTexts) {
        if (stored.code <= previous_code || stored.code > kLastSruCode) return false;
        if (stored.range_text.empty()) return false;
        if (!ForEachItem(stored.range_text, [](AccountRange) {})) return false;
        previous_code = stored.code;
    }
    return true;
}

// A typing error in the table above fails the build instead of silently
// dropping accounts from the report.
static_assert(StoredTableIsSound(), "SRU table: unsorted code or malformed range text");

}  // namespace

// stable_sort keeps entries with equal codes in their given order, so Find returns the first of
// them.
SruTable::SruTable(std::vector<SruCodeEntry> entries) : entries_(std::move(entries)) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const SruCodeEntry& a, const SruCodeEntry& b) { return a.code < b.code; });
}

// lower_bound needs entries_ sorted by code, which the constructor guarantees.
const SruCodeEntry* SruTable::Find(int code) const {
    const auto it =
        std::lower_bound(entries_.begin(), entries_.end(), code,
                         [](const SruCodeEntry& entry, int wanted) { return entry.code < wanted; });
    return it != entries_.end() && it->code == code ? &*it : nullptr;
}

std::optional<std::vector<AccountRange>> ResolveSruRangeText(std::string_view range_text) {
    std::vector<AccountRange> ranges;
    // Returns nothing on any refused item, dropping the ranges already pushed.
    if (!ForEachItem(range_text, [&](AccountRange range) { ranges.push_back(range); })) {
        return std::nullopt;
    }
    // Sorting by start is what makes the single forward pass below sufficient for joining.
    std::sort(ranges.begin(), ranges.end(),
              [](const AccountRange& a, const AccountRange& b) { return a.from < b.from; });
    // Join ranges that overlap or touch, so membership is one binary search.
    std::vector<AccountRange> joined;
    for (const AccountRange& range : ranges) {
        // The +1 also joins ranges that merely touch. For code 236, 1200-1289 and 1290 join into
        // 1200-1290, but 1292-1299 stays separate because 1292 is greater than 1291.
        if (!joined.empty() && range.from <= joined.back().to + 1) {
            joined.back().to = std::max(joined.back().to, range.to);
        } else {
            joined.push_back(range);
        }
    }
    return joined;
}

// Every entry keeps its stored text next to the resolved ranges, and the result is sorted by the
// SruTable constructor.
SruTable BuildSruTable() {
    std::vector<SruCodeEntry> entries;
    entries.reserve(std::size(kStoredRangeTexts));
    for (const auto& stored : kStoredRangeTexts) {
        // Cannot fail: the table is checked when the program is compiled.
        auto accounts = ResolveSruRangeText(stored.range_text);
        entries.push_back({stored.code, std::string(stored.range_text),
                           std::move(accounts).value_or(std::vector<AccountRange>{})});
    }
    return SruTable(std::move(entries));
}

// Relies on entry.accounts being sorted and non-touching, as ResolveSruRangeText leaves them.
bool SruCodeCovers(const SruCodeEntry& entry, int account) noexcept {
    // The first range that ends at or after the account is the only candidate.
    const auto it =
        std::lower_bound(entry.accounts.begin(), entry.accounts.end(), account,
                         [](const AccountRange& range, int wanted) { return range.to < wanted; });
    // Worked example for code 236 with account 1291: the first range ending at or after 1291 is
    // 1292-1299, and its start exceeds 1291, so the result is false.
    return it != entry.accounts.end() && it->from <= account;
}

bool SruCodeCovers(const SruTable& table, int code, int account) noexcept {
    const SruCodeEntry* entry = table.Find(code);
    return entry != nullptr && SruCodeCovers(*entry, account);
}

// The result is ascending because Entries() is kept sorted. Every code is tested, and an account
// under no code gives an empty vector.
std::vector<int> SruCodesCovering(const SruTable& table, int account) {
    std::vector<int> codes;
    for (const SruCodeEntry& entry : table.Entries()) {
        if (SruCodeCovers(entry, account)) codes.push_back(entry.code);
    }
    return codes;
}

}  // namespace mivra
