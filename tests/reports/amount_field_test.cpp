/*
 * Holds SignedAmountField to the exact output of the shared formatter, right-aligned, over
 * hand-picked edge values, random running balances and every half cent up to 200. It also checks
 * NumberField's integers and ledger dates against their own formatter.
 */
#include "reports/amount_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "reports/column_writer.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The quick texts must be exactly the shared formatter's, right-aligned.
std::string Expected(double value, std::size_t width) {
    return RightAligned(FormatSignedAmount(value), width);
}

TEST(SignedAmountField, MatchesTheSharedFormatter) {
    // The values sit around rounding: half cents, decimal fractions that have no exact binary
    // form, negative zero, amounts wider than the fields, infinities and NaN.
    const double cases[] = {
        0,
        -0.0,
        0.004,
        -0.004,
        0.005,
        -0.005,
        0.5,
        125,
        -125,
        2.675,
        1.005,
        0.285,
        1.115,
        0.1 + 0.2,
        99999999.99,
        -99999999.99,
        999999999.99,
        -999999999.99,
        1234.5,
        1e10,
        -1e10,
        123456789012.5,
        1e300,
        0.125,
        -0.125,
        7.0 / 3,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::nan(""),
    };
    for (double v : cases)
        for (std::size_t width : {0u, 12u, 13u})
            EXPECT_EQ(SignedAmountField(v, width).view(), Expected(v, width)) << v;
}

TEST(SignedAmountField, MatchesOnSumsOfCentAmounts) {
    // Running balances: sums of amounts typed in cents, which are rarely
    // exact doubles, across the whole range of a balance.
    std::mt19937 random(7);
    // Amounts go up to 99999999.99 in either sign; the fixed seed makes every run draw the same
    // values.
    std::uniform_int_distribution<long long> cents(-9999999999LL, 9999999999LL);
    double balance = 0;
    for (int i = 0; i < 200000; ++i) {
        double amount = static_cast<double>(cents(random)) / 100;
        balance += amount;
        // A balance beyond 999999999.99 starts again from the current amount, which keeps balances
        // inside the range tested.
        if (std::fabs(balance) > 999999999.99) balance = amount;
        ASSERT_EQ(SignedAmountField(amount, 12).view(), Expected(amount, 12)) << amount;
        ASSERT_EQ(SignedAmountField(balance, 13).view(), Expected(balance, 13)) << balance;
    }
}

TEST(SignedAmountField, MatchesOnHalfCents) {
    for (long long tenth_cents = 0; tenth_cents < 200000; tenth_cents += 5) {
        // Steps of 0.005 from 0 to 199.995 (1235 gives 1.235, for example), so every half cent is
        // met in both signs.
        double v = static_cast<double>(tenth_cents) / 1000;
        ASSERT_EQ(SignedAmountField(v, 12).view(), Expected(v, 12)) << v;
        ASSERT_EQ(SignedAmountField(-v, 12).view(), Expected(-v, 12)) << v;
    }
}

TEST(NumberField, DigitsAndLedgerDates) {
    EXPECT_EQ(NumberField(0).view(), "0");
    EXPECT_EQ(NumberField(32766).view(), "32766");
    EXPECT_EQ(NumberField(-7).view(), "-7");
    // Zero, negative, short and seven-digit values must match the date formatter too.
    for (std::int32_t date : {0, 50301, 10101, 991231, 150101, -5, 1234567})
        EXPECT_EQ(NumberField::LedgerDate(date).view(), FormatLedgerDate(date)) << date;
}

}  // namespace
}  // namespace mivra
