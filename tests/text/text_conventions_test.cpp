/*
 * Pins down the number reading, amount formatting, date checking, öre rounding and account-field
 * helpers through tables of inputs and expected results. Each table runs through one helper,
 * streaming the input on failure so the failing case is named. The date and rounding checks
 * compare against a second route, the text form of a date and std::llround, over large ranges
 * instead of single values.
 */
#include "text/text_conventions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace mivra {
namespace {

struct NumberCase {
    const char* text;
    double expected;
};

// The cases show blanks, tabs and newlines inside the number are skipped ("1 234.5" gives 1234.5,
// "- 4" gives -4), a second period or a comma ends it ("12.3.4" gives 12.3, "12,5" gives 12), and
// text with no digits gives 0.
TEST(LeadingNumber, ReadsTheNumberTheTextStartsWith) {
    const NumberCase cases[] = {
        {"125", 125},      {"125.00-", 125}, {"12.3.4", 12.3}, {"-125", -125},
        {"+7", 7},         {".5", 0.5},      {"5.", 5},        {"1 234.5", 1234.5},
        {"\t1\n2 3", 123}, {"- 4", -4},      {"abc", 0},       {"", 0},
        {"-", 0},          {".", 0},         {"12,5", 12},     {"0019", 19},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.expected) << c.text;
}

// 400 nines overflow to infinity rather than wrapping, and a digit 401 places after the point
// underflows to exactly 0.
TEST(LeadingNumber, TooManyDigitsNeitherCrashNorTurnIntoNan) {
    const std::string huge(400, '9');
    EXPECT_TRUE(std::isinf(LeadingNumber(huge)));
    EXPECT_EQ(LeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
}

// A trailing sign is ignored ("125,00-" gives 125) while a leading minus is kept ("-125" gives
// -125); blank or empty text gives 0.
TEST(ParseAmount, GivesTheMagnitudeWithCommasAsPeriods) {
    const NumberCase cases[] = {
        {"125,00-", 125}, {"100,00+", 100}, {"1,5", 1.5}, {"12,3,4", 12.3},
        {"-125", -125},   {"   ", 0},       {"", 0},      {"1.5", 1.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseAmount(c.text), c.expected) << c.text;
}

// "125,00- " ends in a blank, so its minus is not the last character and the amount stays
// positive.
TEST(ParseSignedAmount, OnlyTheVeryLastCharacterMakesACredit) {
    const NumberCase cases[] = {
        {"125,00-", -125}, {"100,00+", 100},       {"125", 125},
        {"1,5", 1.5},      {"12,3,4", 12.3},       {"", 0},
        {"    ", 0},       {"-125", -125},         {"125,00- ", 125},
        {"0,00 ", 0},      {"1 234,50-", -1234.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseSignedAmount(c.text), c.expected) << '"' << c.text << '"';
}

struct FormatCase {
    double value;
    const char* expected;
};

// Zero after rounding to two decimals gets a blank in the sign slot, so -0.004 and 5.6e-17 both
// print "0,00 "; halves round away from zero (0.005 to "0,01+") and large values print in full
// with no separators.
TEST(FormatSignedAmount, WritesTrailingSignAndBlankForZero) {
    const FormatCase cases[] = {
        {-125, "125,00-"},
        {100, "100,00+"},
        {0, "0,00 "},
        {-0.0, "0,00 "},
        {-0.004, "0,00 "},
        {0.004, "0,00 "},
        {5.6e-17, "0,00 "},
        {-5.6e-17, "0,00 "},
        {0.005, "0,01+"},
        {-0.005, "0,01-"},
        {0.5, "0,50+"},
        {1234567.891, "1234567,89+"},
        {123456789, "123456789,00+"},
        {-99999999.99, "99999999,99-"},
        {1e20, "100000000000000000000,00+"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSignedAmount(c.value), c.expected) << c.value;
}

TEST(FormatSignedAmount, PicturesGiveTheSameText) {
    for (double value : {-1234.5, 0.0, 123456789.0}) {
        // The two pictures must give the same text as the default for negative, zero and
        // nine-digit values.
        EXPECT_EQ(FormatSignedAmount(value, kBalancePicture), FormatSignedAmount(value));
        EXPECT_EQ(FormatSignedAmount(value, kColumnPicture), FormatSignedAmount(value));
    }
}

// The shortest decimal text of the double is what gets rounded, so amounts
// round as typed even where the binary value lies just below the half.
TEST(FormatMagnitude, RoundsHalfAwayFromZeroAsTyped) {
    // 2.675 is stored slightly below the half yet gives "2,68"; 0.1 + 0.2 is 0.30000000000000004
    // and gives "0,30"; the sign is dropped, so -0.125 gives "0,13".
    const FormatCase cases[] = {
        {2.675, "2,68"},    {1.005, "1,01"},     {0.125, "0,13"},     {-0.125, "0,13"},
        {2.665, "2,67"},    {0.994, "0,99"},     {0.995, "1,00"},     {9.999, "10,00"},
        {99.995, "100,00"}, {1234.5, "1234,50"}, {0.1 + 0.2, "0,30"}, {1e-300, "0,00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMagnitude(c.value), c.expected) << c.value;
}

TEST(FormatDecimal, LeadingMinusOnlyWhenNotZeroAfterRounding) {
    // -0.005 rounds away from zero to 0,01 and so keeps its minus, while -0.004 rounds to zero and
    // loses it.
    const FormatCase cases[] = {
        {-1234.5, "-1234,50"}, {1234.5, "1234,50"}, {-0.0, "0,00"},
        {-0.004, "0,00"},      {-5.6e-17, "0,00"},  {-0.005, "-0,01"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDecimal(c.value), c.expected) << c.value;
}

TEST(FormatAmountColumn, RightAlignsInThirteenCharacters) {
    // "-999999999,99" is exactly 13 characters and gets no padding; zero and -0.001 both pad
    // "0,00" with nine blanks.
    const FormatCase cases[] = {
        {1234.5, "      1234,50"},           {-999999999.99, "-999999999,99"},
        {999999999.99, " 999999999,99"},     {0, "         0,00"},
        {-0.001, "         0,00"},           {-1234.5, "     -1234,50"},
        {-12345678901.0, "-12345678901,00"},  // beyond the balance limit: longer, not cut
    };
    for (const auto& c : cases) EXPECT_EQ(FormatAmountColumn(c.value), c.expected) << c.value;
}

TEST(FormatAmounts, NonFiniteValuesShowAsAQuestionMark) {
    // The question mark takes the place of the digits only: the signed form still adds its blank
    // sign slot and the column form still right-aligns to 13.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatSignedAmount(-inf), "? ");
    EXPECT_EQ(FormatDecimal(-inf), "?");
    EXPECT_EQ(FormatMagnitude(inf), "?");
    EXPECT_EQ(FormatAmountColumn(std::nan("")), "            ?");
}

TEST(FormatLedgerDate, PadsToSixDigits) {
    // Shorter numbers get leading zeros up to six digits; seven digits pass through unchanged.
    EXPECT_EQ(FormatLedgerDate(50301), "050301");
    EXPECT_EQ(FormatLedgerDate(10101), "010101");
    EXPECT_EQ(FormatLedgerDate(991231), "991231");
    EXPECT_EQ(FormatLedgerDate(0), "000000");
    EXPECT_EQ(FormatLedgerDate(1234567), "1234567");
}

// The texts are YYMMDD: February 29 passes in years 00 and 04 but not 01 or 99, day 31 fails in
// April, month 13 and day 0 or 32 fail, and only six characters pass, though an inner blank is
// accepted.
TEST(CheckDate, AcceptsOnlyRealDates) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"000229", true},  {"040229", true},   {"010229", false}, {"990229", false},
        {"991231", true},  {"050301", true},   {"010228", true},  {"010431", false},
        {"010430", true},  {"011301", false},  {"010001", false}, {"010100", false},
        {"01011", false},  {"0101011", false}, {"", false},       {"-10101", false},
        {"abcdef", false}, {"010132", false},  {"0112 1", true},  {"01 101", true},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckDate(c.text), c.valid) << c.text;
}

// The opening's check of every stored date works on the number; it must say
// what CheckDate says of the date's text, for every number a record can hold
// near the six digits.
TEST(LedgerDateExists, AgreesWithCheckDateOnTheDatesText) {
    // The range covers every six-digit number plus edges: negatives must fail, and 1000000 formats
    // as seven digits so CheckDate refuses it; ASSERT stops at the first mismatch instead of
    // reporting up to a million.
    for (std::int32_t date = -2; date <= 1'000'001; ++date) {
        ASSERT_EQ(LedgerDateExists(date), date >= 0 && CheckDate(FormatLedgerDate(date))) << date;
    }
    EXPECT_FALSE(LedgerDateExists(std::numeric_limits<std::int32_t>::min()));
    EXPECT_FALSE(LedgerDateExists(std::numeric_limits<std::int32_t>::max()));
}

TEST(RoundToOre, AgreesWithTheLibrarysRounding) {
    // Halves both ways, amounts whose binary value lies just off a half, the
    // largest row amount, and sizes where the short way hands over.
    const double cases[] = {0,
                            0.005,
                            -0.005,
                            0.015,
                            -0.015,
                            1.005,
                            2.675,
                            -2.675,
                            0.0049999999,
                            123456.785,
                            1e8,
                            -1e8,
                            99999999.995,
                            0.125,
                            -0.125,
                            4.4e13,
                            4.5e13,
                            -4.5e13,
                            4.5e13 + 0.5,
                            1e15,
                            -1e15,
                            std::nextafter(0.005, 1.0),
                            std::nextafter(0.005, 0.0)};
    // Each value must equal std::llround of the amount times 100.
    for (double kronor : cases) {
        EXPECT_EQ(RoundToOre(kronor), std::llround(kronor * 100.0)) << kronor;
    }
    // Every öre of the first hundred kronor, and its half.
    for (int ore = -10000; ore <= 10000; ++ore) {
        // Every whole öre from -100 to 100 kronor must come back exactly, e.g. ore = -10000 gives
        // -100.0 and then -10000, and each half-öre must match llround of the same product.
        ASSERT_EQ(RoundToOre(ore / 100.0), ore);
        ASSERT_EQ(RoundToOre((ore + 0.5) / 100.0), std::llround((ore + 0.5) / 100.0 * 100.0));
    }
}

// Whole öre take the short way; everything else must come out as rounding
// the shortest text gives.
TEST(AppendDecimal, AppendsFormatDecimalsText) {
    // Each case appends to "x", so the test also checks that AppendDecimal keeps what the string
    // already holds.
    const FormatCase cases[] = {
        {0.01, "0,01"},
        {-0.01, "-0,01"},
        {123456.78, "123456,78"},
        {-99999999.99, "-99999999,99"},
        {999999999999.99, "999999999999,99"},  // the last whole öre of the short way
        {1e12 + 0.5, "1000000000000,50"},
        {-12345678901234.0, "-12345678901234,00"},
        {2.675, "2,68"},
        {0.005, "0,01"},
        {0.1 + 0.2, "0,30"},
        {-0.0, "0,00"},
        {-0.004, "0,00"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        AppendDecimal(out, c.value);
        EXPECT_EQ(out, "x" + std::string(c.expected)) << c.value;
    }
    std::string out;
    // NaN appended to an empty string gives just "?".
    AppendDecimal(out, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(out, "?");
}

TEST(CheckDecimalComma, AlwaysPassesWhateverTheLocale) { EXPECT_TRUE(CheckDecimalComma()); }

TEST(SplitAccountField, SplitsNumberAndUpperCaseName) {
    struct Case {
        const char* text;
        int number;
        const char* name;
    } cases[] = {
        {"1920 bank", 1920, "BANK"},
        {"6900 \xD6VR KOSTNADER", 6900, "\xD6VR KOSTNADER"},
        {"1920  BANK", 1920, " BANK"},
        {"1920 kassa  ", 1920, "KASSA"},
        {"1920", 1920, ""},
        {"0999 x", 999, "X"},  // callers refuse numbers below 1000
        {"", 0, ""},
        {"1.5 a", 2, ""},
        {"bank", 0, ""},
        {"1920 \xE5\xE4\xF6", 1920, "\xC5\xC4\xD6"},
    };
    for (const auto& c : cases) {
        AccountField field = SplitAccountField(c.text);
        EXPECT_EQ(field.number, c.number) << c.text;
        EXPECT_EQ(field.name, c.name) << c.text;
    }
}

TEST(AccountFieldText, JoinsNumberAndStoredNameWithoutTrailingBlanks) {
    EXPECT_EQ(AccountFieldText(1920, "BANK         "), "1920 BANK");
    EXPECT_EQ(AccountFieldText(6900, "\xD6VR KOSTNADER"), "6900 \xD6VR KOSTNADER");
    // Joining then splitting gives back the number and the name without its padding blanks.
    AccountField back = SplitAccountField(AccountFieldText(3010, "F\xD6RS\xC4LJNING  "));
    EXPECT_EQ(back.number, 3010);
    EXPECT_EQ(back.name, "F\xD6RS\xC4LJNING");
}

// Every result is also checked to fit the 13 characters, and a width of 4 cuts a single word to
// its first four letters.
TEST(ShortenWords, KeepsTheFirstLettersOfEveryWord) {
    struct Case {
        const char* name;
        const char* shortened;
    };
    const Case cases[] = {
        // Names that differ only at the end stay apart.
        {"ACKUMULERADE NEDSKRIVNINGAR P\xC5 BYGGNADER", "ACK NED P BYG"},
        {"ACKUMULERADE NEDSKRIVNINGAR P\xC5 MASKINER", "ACK NED P MAS"},
        {"ACKUMULERADE AVSKRIVNINGAR P\xC5 BYGGNADER", "ACK AVS P BYG"},
        // A joining word stays whole while the others keep four letters.
        {"R\xC4NTA P\xC5 SKATTEKONTOT", "R\xC4NTA P\xC5 SKAT"},
        // Numbers are never cut; "25 %" closes up, a decimal comma stays.
        {"UTG\xC5"
         "ENDE MOMS, 25 %",
         "UTG\xC5 MOMS 25%"},
        {"UTG\xC5"
         "ENDE MOMS, 12 %",
         "UTG\xC5 MOMS 12%"},
        {"ARBETSGIVARAVGIFTER 31,42 %", "ARBETS 31,42%"},
        // Brackets and the commas between words go first.
        {"DATORER (F\xD6R PRODUKTION)", "DATO F\xD6R PROD"},
        {"INVENTARIER, VERKTYG", "INVENT VERKTY"},
        // One word is cut at the end; a name that fits only loses extra blanks.
        {"UTVECKLINGSUTGIFTER", "UTVECKLINGSUT"},
        {"  KASSA   BANK ", "KASSA BANK"},
        {"INT\xC4KTER", "INT\xC4KTER"},
        {"", ""},
        // More words than fit: the joining words go, then initials remain.
        {"P\xC5G\xC5"
         "ENDE NYANL\xC4GGNINGAR OCH F\xD6RSKOTT F\xD6R BYGGNADER OCH MARK",
         "P\xC5 NY F\xD6 BY M"},
        {"A B C D E F G H I J K L M N O", "ABCDEFGHIJKLM"},
    };
    for (const Case& c : cases) {
        const std::string shortened = ShortenWords(c.name, 13);
        EXPECT_EQ(shortened, c.shortened) << c.name;
        EXPECT_LE(shortened.size(), 13u) << c.name;
    }
    EXPECT_EQ(ShortenWords("KUNDFORDRINGAR", 4), "KUND");
}

}  // namespace
}  // namespace mivra
