#pragma once
// A voucher row holds less than 100 million and a voucher ten rows. The
// vouchers Mivra makes itself (the year's result, the VAT settlement,
// corrections, imported vouchers) may carry larger amounts than a row takes;
// these spread them over rows and vouchers that posting accepts, so a
// large year can still be closed.

#include <cstdint>
#include <span>
#include <vector>

namespace mivra {

// 99 999 999,99 in öre: the largest amount a row takes.
inline constexpr std::int64_t kMaxRowOre = 9'999'999'999;

struct AmountRow {
    int account = 0;
    std::int64_t ore = 0;  // debit positive
    bool operator==(const AmountRow&) const = default;
};

// The rows in their order, each one whose amount is over the limit replaced
// by rows on the same account: as many full rows as fit and the rest last.
std::vector<AmountRow> SpreadOverRows(std::span<const AmountRow> rows);

// Balanced rows as balanced vouchers of at most `max_rows` rows each, every
// row under the limit. When SpreadOverRows gives few enough rows that is the
// one voucher; otherwise debit and credit are matched in the order given, so
// every voucher balances by itself and needs no clearing account. Rows that
// do not balance give nothing.
std::vector<std::vector<AmountRow>> SpreadOverVouchers(std::span<const AmountRow> rows,
                                                       std::size_t max_rows);

}  // namespace mivra
