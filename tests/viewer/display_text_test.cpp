#include "viewer/display_text.h"

#include <gtest/gtest.h>

namespace mivra {
namespace {

TEST(DisplayText, ShowsSwedishLettersAndControlBytesOneUnitPerByte) {
    EXPECT_EQ(DisplayFromCp1252("R\xE4kenskaps\xE5r \x80"), u"R\u00E4kenskaps\u00E5r \u20AC");
    // A lone LF stays in its line as a visible mark; so do NUL and DEL. TAB is shown as is.
    EXPECT_EQ(DisplayFromCp1252(std::string("a\nb\0c\x7F\t", 7)), u"a\u240Ab\u2400c\u2421\t");
    EXPECT_EQ(DisplayTextFromLines({"a", "", "b"}), u"a\n\nb");
    EXPECT_EQ(DisplayTextFromLines({}), u"");
}

TEST(DisplayText, EveryByteComesBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r') all += static_cast<char>(b);
    }
    std::u16string shown = DisplayFromCp1252(all);
    ASSERT_EQ(shown.size(), all.size());
    EXPECT_EQ(Cp1252TextFromDisplay(shown), all);
    EXPECT_EQ(Cp1252UnitsFromDisplay(shown), all);
}

TEST(DisplayText, LineSeparatorsBecomeCrLfInFilesAndOneByteForTheSearch) {
    // The text area separates its blocks with U+2029; pasted text may bring
    // U+2028 or CR LF.
    const std::u16string shown = u"a\u2029b\u2028c\r\nd\ne";
    EXPECT_EQ(Cp1252TextFromDisplay(shown), "a\r\nb\r\nc\r\nd\r\ne");
    EXPECT_EQ(Cp1252UnitsFromDisplay(u"a\u2029b"), "a\nb");
}

TEST(DisplayText, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // U+0394 Greek Delta; U+1F600 is two UTF-16 units.
    const std::u16string shown = u"\u0394 \U0001F600 \u00D6";
    EXPECT_EQ(Cp1252TextFromDisplay(shown), "? ? \xD6");
    EXPECT_EQ(Cp1252UnitsFromDisplay(shown), "? ?? \xD6");  // keeps positions
}

}  // namespace
}  // namespace mivra
