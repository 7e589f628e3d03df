/*
 * Turns the search fields into a VoucherFilter, tests it against each voucher in one pass over the
 * ledger, and builds the list lines and the full view of a voucher. Passes is a template, so the
 * same test runs on decoded VoucherRecords through RecordFields and on the StoredVoucher values
 * that FindVouchers gets from ForEachStoredVoucher. The filter text is folded by FoldCase and the
 * stored text through the same byte table, so both sides fold alike. VoucherPager turns a list of
 * voucher numbers into summary lines on demand. It loads kBlock lines at a time and keeps up to
 * four blocks, replacing them in turn.
 */
#include "entry/voucher_search.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ledger/open_ledger.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The fold of every byte, built once: the filter folds each voucher text it
// looks at, 32 766 of them in a full ledger.
const std::array<char, 256>& FoldTable() {
    // Each entry is UpperCp1252 of its byte, so a lookup by the unsigned byte value gives the same
    // result as calling UpperCp1252.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = UpperCp1252(static_cast<char>(b));
        return t;
    }();
    return table;
}

Failure FieldRefused(const char* text) {
    return Refusal("Sök verifikationer", text, Icon::Warning);
}

// Digits, comma, period and blank may appear anywhere, and a sign only as the last character: "1
// 250,50-" passes, "-1250" does not.
bool OnlyAmountCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool digit = c >= '0' && c <= '9';
        bool sign_at_end = (c == '+' || c == '-') && i + 1 == text.size();
        if (!digit && c != ',' && c != '.' && c != ' ' && !sign_at_end) return false;
    }
    return true;
}

std::string_view TextOf(const VoucherRecord& voucher) { return TrimRight(voucher.text); }

// A decoded record seen through StoredVoucher's accessors.
struct RecordFields {
    // Holds a reference to the record, so it must not outlive it; Matches builds one only for the
    // length of a single Passes call.
    const VoucherRecord& v;
    std::int32_t date() const { return v.date; }
    std::string_view text() const { return v.text; }
    std::int16_t account(int row) const { return v.account[static_cast<std::size_t>(row)]; }
    double amount(int row) const { return v.amount[static_cast<std::size_t>(row)]; }
};

template <class Voucher>
bool Passes(const VoucherFilter& filter, const Voucher& voucher) {
    if (filter.from && voucher.date() < *filter.from) return false;
    if (filter.to && voucher.date() > *filter.to) return false;
    // The account and the amount may be met on different rows: one row on the account and another
    // row of the amount together satisfy both.
    if (filter.account || filter.amount) {
        bool account_found = !filter.account;
        bool amount_found = !filter.amount;
        for (int row = 0; row < kVoucherRows; ++row) {
            // Rows on account 0 are unused and never match, even when the filter amount is 0.
            if (voucher.account(row) == 0) continue;
            double value = voucher.amount(row);
            if (filter.account && voucher.account(row) == *filter.account) account_found = true;
            // Sizes are compared within kAmountTolerance because amounts are doubles. A zero
            // amount fails value > 0, so it counts as credit when the filter asks for a side.
            if (filter.amount && std::fabs(std::fabs(value) - *filter.amount) < kAmountTolerance &&
                (filter.amount_sign == 0 || (filter.amount_sign > 0) == (value > 0))) {
                amount_found = true;
            }
        }
        if (!account_found || !amount_found) return false;
    }
    if (!filter.text.empty()) {
        const auto& table = FoldTable();
        std::string_view stored = TrimRight(voucher.text());
        // A stored text shorter than the filter text cannot contain it, so it is rejected before
        // any folding.
        if (stored.size() < filter.text.size()) return false;
        // Folding into a fixed buffer of kVoucherTextWidth bytes needs no allocation per voucher;
        // only the first kVoucherTextWidth bytes of the stored text are searched.
        std::array<char, kVoucherTextWidth> folded{};
        for (std::size_t i = 0; i < stored.size() && i < folded.size(); ++i) {
            folded[i] = table[static_cast<unsigned char>(stored[i])];
        }
        std::string_view haystack(folded.data(), std::min(stored.size(), folded.size()));
        // ParseFilter has already folded filter.text, so both sides are in the same case here.
        if (haystack.find(filter.text) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

std::string FoldCase(std::string_view cp1252) {
    const auto& table = FoldTable();
    std::string folded(cp1252.size(), ' ');
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        folded[i] = table[static_cast<unsigned char>(cp1252[i])];
    }
    return folded;
}

// amount_sign is left out because ParseFilter sets it only together with amount.
bool VoucherFilter::Empty() const { return text.empty() && !account && !from && !to && !amount; }

bool VoucherFilter::Matches(const VoucherRecord& voucher) const {
    return Passes(*this, RecordFields{voucher});
}

bool VoucherFilter::Matches(StoredVoucher voucher) const { return Passes(*this, voucher); }

// Each field is trimmed first, and an empty field leaves its part of the filter unset. The text
// never refuses; the first wrong field among account, from, to and amount gives the refusal.
Outcome<VoucherFilter> ParseFilter(const FilterFields& fields) {
    VoucherFilter filter;
    filter.text = FoldCase(Trim(fields.text));

    std::string_view account = Trim(fields.account);
    if (!account.empty()) {
        AccountField field = SplitAccountField(account);
        // The first four characters must be digits forming a number that IsAccount accepts; only
        // the number is kept, so a name after it, as in "1930 BANK", does not filter.
        bool digits =
            account.size() >= 4 && std::all_of(account.begin(), account.begin() + 4,
                                               [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || !AccountTable::IsAccount(field.number)) {
            return FieldRefused("Konto anges med fyra siffror, 1000-9999.");
        }
        filter.account = field.number;
    }

    // Both date fields go through one check, and the references route each valid date into
    // filter.from or filter.to.
    struct DateField {
        std::string_view text;
        std::optional<std::int32_t>& bound;
        const char* refusal;
    } dates[] = {
        {Trim(fields.from), filter.from, "Från-datum felaktigt angivet! Skriv datum som ÅÅMMDD."},
        {Trim(fields.to), filter.to, "Till-datum felaktigt angivet! Skriv datum som ÅÅMMDD."},
    };
    for (auto& d : dates) {
        if (d.text.empty()) continue;
        // A date must be exactly six characters that CheckDate accepts; the bound is then its
        // leading number, so "240131" gives 240131.
        if (d.text.size() != 6 || !CheckDate(d.text)) return FieldRefused(d.refusal);
        d.bound = static_cast<std::int32_t>(LeadingNumber(d.text));
    }
    // Reversed bounds could match no voucher, so they are refused instead.
    if (filter.from && filter.to && *filter.from > *filter.to) {
        return FieldRefused("Från-datum ligger efter till-datum.");
    }

    std::string_view amount = Trim(fields.amount);
    if (!amount.empty()) {
        // A digit is required because OnlyAmountCharacters alone accepts texts such as "," or "-".
        bool has_digit =
            std::any_of(amount.begin(), amount.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!has_digit || !OnlyAmountCharacters(amount)) {
            return FieldRefused(
                "Belopp felaktigt angivet! Skriv till exempel 1250,50 eller 1250,50-.");
        }
        filter.amount = ParseAmount(amount);
        // A trailing + or - restricts the match to debit or credit rows; with no sign either side
        // matches.
        if (amount.back() == '+') filter.amount_sign = 1;
        if (amount.back() == '-') filter.amount_sign = -1;
    }
    return filter;
}

Outcome<std::vector<int>> FindVouchers(Ledger& ledger, const VoucherFilter& filter) {
    std::vector<int> found;
    // An empty ledger returns an empty list without asking ForEachStoredVoucher for the range
    // 1..0.
    if (ledger.voucher_count() == 0) return found;
    bool read = ledger.ForEachStoredVoucher(1, ledger.voucher_count(),
                                            [&](int number, StoredVoucher voucher) {
                                                if (filter.Matches(voucher))
                                                    found.push_back(number);
                                            });
    // A failed read discards the numbers found so far and gives the ledger read failure instead.
    if (!read) return LedgerReadWriteFailure();
    return found;
}

// Rows on account 0 are skipped, and debit adds only positive amounts. Accounts are listed once
// each in first-seen order: rows on 1930, 3010 and 1930 give 1930 3010.
VoucherSummary Summarise(int number, const VoucherRecord& voucher) {
    VoucherSummary s;
    s.number = number;
    s.date = voucher.date;
    s.text = std::string(TextOf(voucher));
    for (std::size_t row = 0; row < kVoucherRows; ++row) {
        int account = voucher.account[row];
        if (account == 0) continue;
        if (voucher.amount[row] > 0) s.debit += voucher.amount[row];
        if (std::find(s.accounts.begin(), s.accounts.end(), account) == s.accounts.end()) {
            s.accounts.push_back(account);
        }
    }
    return s;
}

std::string AccountsText(const std::vector<int>& accounts) {
    std::string text;
    for (int account : accounts) {
        if (!text.empty()) text += ' ';
        text += std::to_string(account);
    }
    return text;
}

// The count is taken once, at construction, so vouchers posted afterwards are not in this list.
VoucherPager::VoucherPager(Ledger& ledger) : ledger_(ledger), count_(ledger.voucher_count()) {}

VoucherPager::VoucherPager(Ledger& ledger, std::vector<int> numbers)
    : ledger_(ledger), numbers_(std::move(numbers)) {}

const VoucherSummary* VoucherPager::At(int index) {
    if (index < 0 || index >= size()) return nullptr;
    // Index 600 belongs to the block starting at 512 (600 - 600 % 256), and its line is lines[88].
    int first = index - index % kBlock;
    auto cached = std::find_if(blocks_.begin(), blocks_.end(),
                               [first](const Block& b) { return b.first_index == first; });
    if (cached == blocks_.end()) {
        // Up to four blocks are kept. After that, each new block replaces them in turn (0, 1, 2,
        // 3, 0, ...) whichever was used last.
        constexpr std::size_t kKeptBlocks = 4;
        if (blocks_.size() < kKeptBlocks) {
            blocks_.emplace_back();
            cached = blocks_.end() - 1;
        } else {
            cached = blocks_.begin() + static_cast<std::ptrdiff_t>(next_victim_);
            next_victim_ = (next_victim_ + 1) % kKeptBlocks;
        }
        if (!Load(*cached, first)) {
            // Marks the block as unused, so a later call reads it again rather than serving
            // partial lines.
            cached->first_index = -1;
            return nullptr;
        }
    }
    return &cached->lines[static_cast<std::size_t>(index - first)];
}

bool VoucherPager::Load(Block& block, int first_index) {
    // The last block can be short: with size 600 the block at 512 covers indexes 512-599.
    int last_index = std::min(size(), first_index + kBlock) - 1;
    block.first_index = first_index;
    block.lines.clear();
    // Runs of consecutive numbers are read as one stretch of the file; a
    // sparse filtered list reads its vouchers one by one.
    for (int i = first_index; i <= last_index;) {
        int run_end = i;
        while (run_end < last_index && number(run_end + 1) == number(run_end) + 1) ++run_end;
        bool read = ledger_.ForEachVoucher(number(i), number(run_end),
                                           [&](int n, const VoucherRecord& voucher) {
                                               // At indexes lines by index - first, which needs one
                                               // line per number in ascending order from these
                                               // reads.
                                               block.lines.push_back(Summarise(n, voucher));
                                           });
        if (!read) return false;
        i = run_end + 1;
    }
    return true;
}

Failure NoSuchVoucher(int number, int voucher_count) {
    std::string text = "Verifikation " + std::to_string(number) + " finns inte. ";
    // With 10 vouchers, number 12 gives "Verifikation 12 finns inte. Bokföringsboken har
    // verifikation 1-10."
    text += voucher_count == 0
                ? std::string("Bokföringsboken har inga verifikationer.")
                : "Bokföringsboken har verifikation 1-" + std::to_string(voucher_count) + ".";
    return Refusal("Felmeddelande", text, Icon::Warning);
}

Outcome<ShownVoucher> ReadShownVoucher(Ledger& ledger, int number) {
    // Checked before reading, so a number outside 1..voucher_count gets this explanatory refusal
    // rather than a read failure.
    if (number < 1 || number > ledger.voucher_count()) {
        return NoSuchVoucher(number, ledger.voucher_count());
    }
    ShownVoucher shown;
    shown.number = number;
    if (!ledger.ReadVoucher(number, shown.record)) return LedgerReadWriteFailure();
    for (int row = 0; row < kVoucherRows; ++row) {
        const auto i = static_cast<std::size_t>(row);
        int account = shown.record.account[i];
        if (account == 0) continue;
        double amount = shown.record.amount[i];
        std::string name;
        // A name is looked up only for accounts IsAccount accepts; any other nonzero account is
        // shown without a name.
        if (AccountTable::IsAccount(account)) name = TrimRight(ledger.accounts.at(account).name);
        shown.rows.push_back({row, account, std::move(name), amount});
        (amount > 0 ? shown.debit : shown.credit) += std::fabs(amount);
    }
    return shown;
}

std::string ShownVoucherText(const ShownVoucher& voucher) {
    std::string out;
    out += "Verifikation " + std::to_string(voucher.number) + "\n";
    out += "Datum        " + FormatLedgerDate(voucher.record.date) + "\n";
    out += "Text         " + std::string(TextOf(voucher.record)) + "\n";
    for (const ShownRow& row : voucher.rows) {
        std::string account = std::to_string(row.account) + " " + row.name;
        // Account and name are padded to kAccountNameWidth + 6 columns and the amount
        // right-aligned in 14, so the amounts line up; a longer amount is not cut.
        out += PadField(account, kAccountNameWidth + 6);
        std::string amount = FormatSignedAmount(row.amount);
        out += std::string(amount.size() < 14 ? 14 - amount.size() : 0, ' ') + amount + "\n";
    }
    out += "Summa debet  " + FormatDecimal(voucher.debit) + "\n";
    out += "Summa kredit " + FormatDecimal(voucher.credit) + "\n";
    return out;
}

std::string SummaryLine(const VoucherSummary& summary) {
    std::string number = std::to_string(summary.number);
    // The number is right-aligned in five columns: 42 gives three blanks and then "42".
    std::string line(number.size() < 5 ? 5 - number.size() : 0, ' ');
    line += number + "  " + FormatLedgerDate(summary.date) + "  ";
    line += PadField(summary.text, kVoucherTextWidth);
    line += FormatAmountColumn(summary.debit);
    return line;
}

}  // namespace mivra
