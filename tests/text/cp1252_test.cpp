/*
 * Checks conversion between UTF-8 and single-byte Windows-1252 text, its upper-casing, and the
 * field padding and trimming helpers.
 */
#include "text/cp1252.h"

#include <gtest/gtest.h>

namespace mivra {
namespace {

TEST(Cp1252, RoundTripsSwedishLettersAndEuroSign) {
    const std::string utf8 = "GÅRDSBUTIKERNAS FÖRENING ÄÖ €";
    auto bytes = Cp1252FromUtf8(utf8);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "G\xC5RDSBUTIKERNAS F\xD6RENING \xC4\xD6 \x80");
    EXPECT_EQ(Utf8FromCp1252(*bytes), utf8);
}

TEST(Cp1252, RefusesCharactersOutsideTheCodePage) {
    EXPECT_FALSE(Cp1252FromUtf8("\xE2\x82\xBD"));  // ruble sign
    EXPECT_FALSE(Cp1252FromUtf8("\xC3"));          // cut UTF-8
    // The lossy conversion replaces the whole three-byte sequence with a single '?' and keeps the
    // letters around it.
    EXPECT_EQ(Cp1252FromUtf8Lossy("a\xE2\x82\xBD"
                                  "b"),
              "a?b");
}

TEST(Cp1252, UpperCasesEveryLetterOfTheCodePage) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"bank", "BANK"},
        {"\xE5\xE4\xF6", "\xC5\xC4\xD6"},          // åäö
        {"\xE9\xFC\xE6\xF8", "\xC9\xDC\xC6\xD8"},  // éüæø
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},  // šœžÿ
        {"\xDF\xB5\xF7 1,5", "\xDF\xB5\xF7 1,5"},  // ß µ ÷ and digits stay
    };
    for (const auto& c : cases) EXPECT_EQ(UpperCp1252(c.in), c.out) << c.in;
}

TEST(Cp1252, PadsAndCutsFields) {
    EXPECT_EQ(PadField("BANK", 6), "BANK  ");
    // Text longer than the width is cut, not wrapped: the 17 letters keep only their first 13.
    EXPECT_EQ(PadField("PERSONALKOSTNADER", 13), "PERSONALKOSTN");
    EXPECT_EQ(Trim("  A B  "), "A B");
    EXPECT_EQ(TrimRight("   "), "");
}

}  // namespace
}  // namespace mivra
