/*
 * Keeps amounts within the row limit. SpreadOverRows cuts each oversized row into full rows and a
 * remainder on the same account. SpreadOverVouchers uses that result when it fits in one voucher.
 * Otherwise it pairs debit and credit amounts piece by piece into a sequence of vouchers, each
 * balanced because every piece is added once as debit and once as credit.
 */
#include "entry/row_limit.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace mivra {

std::vector<AmountRow> SpreadOverRows(std::span<const AmountRow> rows) {
    std::vector<AmountRow> out;
    for (const AmountRow& row : rows) {
        std::int64_t left = row.ore;
        // Example: 25 000 000 000 öre gives two rows of 9 999 999 999 and a last row of 5 000 000
        // 002, and a negative amount gets negative parts; a zero row still yields one zero row.
        while (std::llabs(left) > kMaxRowOre) {
            const std::int64_t part = left < 0 ? -kMaxRowOre : kMaxRowOre;
            out.push_back({row.account, part});
            left -= part;
        }
        out.push_back({row.account, left});
    }
    return out;
}

std::vector<std::vector<AmountRow>> SpreadOverVouchers(std::span<const AmountRow> rows,
                                                       std::size_t max_rows) {
    std::int64_t sum = 0;
    for (const AmountRow& r : rows) sum += r.ore;
    // Unbalanced input gives no vouchers, and so does room for fewer than two rows, since every
    // piece needs one debit row and one credit row.
    if (sum != 0 || max_rows < 2) return {};
    std::vector<AmountRow> spread = SpreadOverRows(rows);
    if (spread.size() <= max_rows) return {spread};

    // Zero rows drop out here, and credits are queued as positive amounts so that the two fronts
    // compare directly.
    std::deque<AmountRow> debit, credit;
    for (const AmountRow& r : rows) {
        if (r.ore > 0) debit.push_back(r);
        if (r.ore < 0) credit.push_back({r.account, -r.ore});
    }
    std::vector<std::vector<AmountRow>> vouchers(1);
    // A matched piece joins the row of its account in the current voucher
    // while that stays under the limit, else it takes a row of its own.
    auto add = [](std::vector<AmountRow>& v, int account, std::int64_t ore) {
        for (AmountRow& r : v) {
            if (r.account == account && (r.ore < 0) == (ore < 0) &&
                std::llabs(r.ore + ore) <= kMaxRowOre) {
                r.ore += ore;
                return;
            }
        }
        v.push_back({account, ore});
    };
    // Uses the same merge test as add, so the count checked below is exactly the number of rows
    // add will append.
    auto rows_needed = [](const std::vector<AmountRow>& v, int account, std::int64_t ore) {
        for (const AmountRow& r : v) {
            if (r.account == account && (r.ore < 0) == (ore < 0) &&
                std::llabs(r.ore + ore) <= kMaxRowOre) {
                return 0;
            }
        }
        return 1;
    };
    while (!debit.empty() && !credit.empty()) {
        // A piece is never zero, because a front is popped as soon as it reaches zero; with
        // balanced input both queues run out together.
        const std::int64_t piece = std::min({debit.front().ore, credit.front().ore, kMaxRowOre});
        const int d = debit.front().account;
        const int c = credit.front().account;
        // When the piece's debit and credit rows would take the current voucher past max_rows, a
        // fresh voucher is started; an empty one always takes both rows, since max_rows is at
        // least 2.
        if (vouchers.back().size() +
                static_cast<std::size_t>(rows_needed(vouchers.back(), d, piece) +
                                         rows_needed(vouchers.back(), c, -piece)) >
            max_rows) {
            vouchers.emplace_back();
        }
        add(vouchers.back(), d, piece);
        add(vouchers.back(), c, -piece);
        if ((debit.front().ore -= piece) == 0) debit.pop_front();
        if ((credit.front().ore -= piece) == 0) credit.pop_front();
    }
    return vouchers;
}

}  // namespace mivra
