/*
 * Checks that an amount too large for one row is split into several rows on the same account, and
 * that a list of rows is split into vouchers that each balance and stay within a row count.
 * SpreadOverRows is compared row for row with expected lists. SpreadOverVouchers is checked by the
 * properties every voucher it returns must keep.
 */
#include "entry/row_limit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mivra {
namespace {

using Rows = std::vector<AmountRow>;

// One table entry: a label printed on failure, the rows given, and the exact rows SpreadOverRows
// must return, in order.
struct SpreadCase {
    const char* what;
    Rows in;
    Rows out;
};

TEST(RowLimit, AmountsOverTheLimitAreSpreadOverRowsOnTheirAccount) {
    // The equity case shows the order of the split: full rows of kMaxRowOre come first and the
    // remainder last. Credits are split the same way with a negative sign. Given the expected
    // rows, 17 999 876 544 less one full row leaving 7 999 876 545 makes kMaxRowOre 9 999 999 999.
    const SpreadCase cases[] = {
        {"under the limit stays as it is",
         {{1920, 125}, {3000, -125}},
         {{1920, 125}, {3000, -125}}},
        {"the limit itself is one row", {{8999, kMaxRowOre}}, {{8999, kMaxRowOre}}},
        {"one öre over gives a row of one öre",
         {{8999, kMaxRowOre + 1}},
         {{8999, kMaxRowOre}, {8999, 1}}},
        {"179 998 765,44 to equity, credit keeps its sign",
         {{8999, 17'999'876'544}, {2099, -17'999'876'544}},
         {{8999, kMaxRowOre}, {8999, 7'999'876'545}, {2099, -kMaxRowOre}, {2099, -7'999'876'545}}},
        {"three full rows",
         {{2650, -3 * kMaxRowOre}},
         {{2650, -kMaxRowOre}, {2650, -kMaxRowOre}, {2650, -kMaxRowOre}}},
    };
    for (const auto& c : cases) EXPECT_EQ(SpreadOverRows(c.in), c.out) << c.what;
}

TEST(RowLimit, VouchersEachBalanceAndStayWithinTheRows) {
    // 999 999 999,99 (the largest balance) against three accounts: 20 rows
    // at the least, so two or more vouchers.
    const Rows big{{8999, 99'999'999'999}, {2091, -50'000'000'000}, {2098, -49'999'999'999}};
    const struct {
        const char* what;
        Rows in;
        std::size_t vouchers;
    } cases[] = {
        {"small stays one voucher in its order", {{1920, -125}, {6900, 100}, {2640, 25}}, 1},
        {"four rows fit one voucher", {{8999, 17'999'876'544}, {2099, -17'999'876'544}}, 1},
        {"the largest balance", big, 3},
    };
    for (const auto& c : cases) {
        // 10 is the most rows any voucher may hold.
        auto vouchers = SpreadOverVouchers(c.in, 10);
        EXPECT_EQ(vouchers.size(), c.vouchers) << c.what;
        std::int64_t total_8999 = 0;
        for (const Rows& v : vouchers) {
            EXPECT_LE(v.size(), 10u) << c.what;
            std::int64_t sum = 0;
            for (const AmountRow& r : v) {
                EXPECT_LE(std::llabs(r.ore), kMaxRowOre) << c.what;
                EXPECT_NE(r.ore, 0) << c.what;
                sum += r.ore;
                if (r.account == 8999) total_8999 += r.ore;
            }
            EXPECT_EQ(sum, 0) << c.what;
        }
        // The 8999 total is compared only when the first input row is on 8999, so the small case,
        // which starts on 1920, skips it.
        if (c.in.front().account == 8999) {
            EXPECT_EQ(total_8999, c.in.front().ore) << c.what;
        }
    }
    EXPECT_EQ(SpreadOverVouchers(Rows{{1920, -125}, {6900, 100}, {2640, 25}}, 10).front(),
              (Rows{{1920, -125}, {6900, 100}, {2640, 25}}));
    // Rows that do not balance (100 against -99) give no vouchers at all.
    EXPECT_TRUE(SpreadOverVouchers(Rows{{1920, 100}, {3000, -99}}, 10).empty());
}

}  // namespace
}  // namespace mivra
