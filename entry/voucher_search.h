#pragma once
// Finding posted vouchers again: the filter of the "Verifikationer" window and
// mivra-cli sök, run in one pass over the file, the summary line the list
// shows of each voucher and the voucher as it is shown in full. Vouchers are
// read in blocks (or from the bytes a read-only opening kept) and never
// decoded all at once; only the numbers of a filtered list are kept. Texts
// are Windows-1252 bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

struct VoucherFilter {
    std::string text;                  // folded with FoldCase; found anywhere in the voucher text
    std::optional<int> account;        // some row is on this account
    std::optional<std::int32_t> from;  // YYMMDD, the day itself included
    std::optional<std::int32_t> to;    // YYMMDD, the day itself included
    std::optional<double> amount;      // some row of this size ...
    int amount_sign = 0;               // ... debit only (1), credit only (-1) or either (0)

    bool Empty() const;
    bool Matches(const VoucherRecord& voucher) const;
    bool Matches(StoredVoucher voucher) const;
};

// Swedish case folding of Windows-1252 text: every letter in upper case, so
// "åke" finds "ÅKE" and "é" finds "É".
std::string FoldCase(std::string_view cp1252);

// The filter fields as typed (Windows-1252); empty fields do not filter.
struct FilterFields {
    std::string text{};
    std::string account{};  // "1930" or "1930 BANK"
    std::string from{};     // YYMMDD
    std::string to{};       // YYMMDD
    std::string amount{};   // "1250", "1 250,50", "1250,50-" (a trailing sign picks the side)
};

// The filter of the fields, or a refusal naming the field that is wrong.
[[nodiscard]] Outcome<VoucherFilter> ParseFilter(const FilterFields& fields);

// The numbers of the vouchers that pass, in order, from one pass over the file.
[[nodiscard]] Outcome<std::vector<int>> FindVouchers(Ledger& ledger, const VoucherFilter& filter);

// One line of the voucher list.
struct VoucherSummary {
    int number = 0;
    std::int32_t date = 0;
    std::string text;           // without trailing blanks
    double debit = 0;           // the sum of the debit rows
    std::vector<int> accounts;  // each account once, in row order
};
VoucherSummary Summarise(int number, const VoucherRecord& voucher);
// "1930 3010 2610"
std::string AccountsText(const std::vector<int>& accounts);

// A list of vouchers (all of them, or the numbers a filter found) read from
// the file a block at a time as its lines are asked for. A few blocks are
// kept, so scrolling back and forth does not read the same vouchers again.
class VoucherPager {
  public:
    // Every voucher of the ledger, 1 .. voucher_count().
    explicit VoucherPager(Ledger& ledger);
    VoucherPager(Ledger& ledger, std::vector<int> numbers);

    int size() const { return numbers_ ? static_cast<int>(numbers_->size()) : count_; }
    int number(int index) const {
        return numbers_ ? (*numbers_)[static_cast<std::size_t>(index)] : index + 1;
    }
    // The line at `index` (0 .. size() - 1); nothing when the file cannot be read.
    const VoucherSummary* At(int index);

    static constexpr int kBlock = 256;

  private:
    struct Block {
        int first_index = -1;
        std::vector<VoucherSummary> lines;
    };
    bool Load(Block& block, int first_index);

    Ledger& ledger_;
    std::optional<std::vector<int>> numbers_;
    int count_ = 0;
    std::vector<Block> blocks_;
    std::size_t next_victim_ = 0;
};

// A voucher as it is shown in full: its rows with the accounts' names.
struct ShownRow {
    int row = 0;  // 0 .. 9, the entry row it was posted from
    int account = 0;
    std::string name;  // without trailing blanks
    double amount = 0;
};
struct ShownVoucher {
    int number = 0;
    VoucherRecord record;
    std::vector<ShownRow> rows;
    double debit = 0;
    double credit = 0;  // as a positive sum
};

Failure NoSuchVoucher(int number, int voucher_count);

// Reads voucher `number`; refused when the ledger has no such voucher.
[[nodiscard]] Outcome<ShownVoucher> ReadShownVoucher(Ledger& ledger, int number);

// The shown voucher as text lines for the terminal (Windows-1252): number,
// date and text, one line per row with account, name and amount, the sums.
std::string ShownVoucherText(const ShownVoucher& voucher);
// One line of mivra-cli sök: number, date, text and the debit sum.
std::string SummaryLine(const VoucherSummary& summary);

}  // namespace mivra
