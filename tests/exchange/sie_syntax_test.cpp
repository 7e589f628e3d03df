// The SIE syntax: checksum, fields as other programs write them, amounts,
// dates and the CP437 character set.
#include <gtest/gtest.h>

#include "exchange/sie_syntax.h"

namespace mivra {
namespace {

// SieChecksumBytes joins the label and each field's unquoted, unescaped text with no separators.
// The closing #KSUMMA carries SieCrc of those bytes, started from 0.
TEST(SieChecksum, RecordContributesLabelAndUnquotedFields) {
    const std::string line = "#KONTO 1915 \"Kassa \\\"special\\\"\"";
    auto records = SplitSieRecords(line + "\r\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(SieChecksumBytes(records[0]), "#KONTO1915Kassa \"special\"");
    EXPECT_EQ(SieCrc(0, SieChecksumBytes(records[0])), 1921122205u);

    // The writer gives the same line and sums the same bytes.
    SieWriter w;
    // StartChecksum writes a bare #KSUMMA line. EndChecksum writes #KSUMMA with the sum of the
    // records written in between, which must equal what the reader computes from the same line.
    w.StartChecksum();
    w.Record("#KONTO", {{"1915"}, {"Kassa \"special\""}});
    w.EndChecksum();
    EXPECT_EQ(w.bytes(), "#KSUMMA\r\n" + line + "\r\n#KSUMMA 1921122205\r\n");
}

TEST(SieWriter, QuotesOnlyWhatNeedsIt) {
    SieWriter w;
    // A field whose second member is true is a list and comes out as {}. Empty text, blanks and
    // quotes force quoting, an inner quote gets a backslash, and a signed amount stays bare.
    w.Record("#X", {{"PLAIN"}, {""}, {"TWO WORDS"}, {"A\"B"}, {"", true}, {"-12.50"}});
    EXPECT_EQ(w.bytes(), "#X PLAIN \"\" \"TWO WORDS\" \"A\\\"B\" {} -12.50\r\n");
}

TEST(SieRecords, ReadsFieldsAsProgramsWriteThem) {
    // The input mixes CRLF and LF endings, blank lines, leading blanks, tab separators, a
    // lowercase label, a braced list with quoted items, a quote left open at the line end, lone
    // braces and a line without '#'.
    const std::string bytes =
        "\r\n"
        "  #FNAMN\t\"A\\B \\\"C\\\"\"\textra \r\n"
        "\n"
        "#trans 1910 {1 \"100\"\t6\t\"7 8\"} -5 \"\" \"unterminated\n"
        "{\n"
        "}\r\n"
        "not a record\n";
    auto r = SplitSieRecords(bytes);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].label, "#FNAMN");
    EXPECT_EQ(r[0].line, 2);
    ASSERT_EQ(r[0].fields.size(), 2u);
    EXPECT_EQ(r[0].fields[0].text, "A\\B \"C\"");  // only \" is an escape
    EXPECT_EQ(r[0].fields[1].text, "extra");
    // begin and end are byte offsets into the input. They span the leading blanks and the trailing
    // blank but not the line ending.
    EXPECT_EQ(bytes.substr(r[0].begin, r[0].end - r[0].begin),
              "  #FNAMN\t\"A\\B \\\"C\\\"\"\textra ");

    EXPECT_EQ(r[1].label, "#TRANS");
    EXPECT_EQ(r[1].line, 4);
    ASSERT_EQ(r[1].fields.size(), 5u);
    EXPECT_TRUE(r[1].fields[1].list);
    EXPECT_EQ(r[1].fields[1].items, (std::vector<std::string>{"1", "100", "6", "7 8"}));
    EXPECT_EQ(r[1].fields[2].text, "-5");
    EXPECT_EQ(r[1].fields[3].text, "");
    // An open quote ends at the line end and keeps the text read so far.
    EXPECT_EQ(r[1].fields[4].text, "unterminated");
    // Each list item adds its text to the checksum, and the empty field adds nothing.
    EXPECT_EQ(SieChecksumBytes(r[1]), "#TRANS1910110067 8-5unterminated");

    // A brace alone on a line still becomes a record, with the brace as its label.
    EXPECT_EQ(r[2].label, "{");
    EXPECT_EQ(r[3].label, "}");
    // A line not starting with '#' still becomes a record, with an empty label, so the caller must
    // skip it.
    EXPECT_EQ(r[4].label, "");
    EXPECT_EQ(r[4].line, 7);
}

// ParseSieAmount returns whole öre or nothing. It rejects more than two decimals, a comma, a bare
// sign, a missing integer part, letters, inner blanks and the 14-digit value.
TEST(SieAmount, ParsesWhatTheFormatAllows) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> ore;
    } cases[] = {
        {"100", 10000},
        {"-12.5", -1250},
        {"0.07", 7},
        {"+3.10", 310},
        {"1234567.89", 123456789},
        {"-0", 0},
        {"1.005", {}},
        {"1,50", {}},
        {"", {}},
        {"-", {}},
        {".5", {}},
        {"12a", {}},
        {"1 000", {}},
        {"99999999999999", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSieAmount(c.text), c.ore) << c.text;
}

TEST(SieAmount, WritesPointTwoDecimalsAndNoPlus) {
    EXPECT_EQ(SieAmountText(1234.5), "1234.50");
    // A tiny negative amount rounds to zero and loses its minus sign. 2.675 is not exact as a
    // double, yet the result is still "2.68".
    EXPECT_EQ(SieAmountText(-0.004), "0.00");
    EXPECT_EQ(SieAmountText(-999999999.99), "-999999999.99");
    EXPECT_EQ(SieAmountText(2.675), "2.68");
}

// Dates are held as YYMMDD integers and accepted only for the years 1999 to 2098, so 2000-02-29
// becomes 229. Leap days are checked, and only eight digits with no separators are read.
TEST(SieDate, LedgerYearsOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> date;
    } cases[] = {
        {"20260101", 260101}, {"19991231", 991231}, {"20000229", 229},
        {"20980101", 980101}, {"19981231", {}},     {"20990101", {}},
        {"20250229", {}},     {"2026-01-01", {}},   {"260101", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSieDate(c.text), c.date) << c.text;
    // The year 99 reads back as 1999, and 00 and 26 read back in the 2000s, matching the window
    // that ParseSieDate accepts.
    EXPECT_EQ(SieDateText(991231), "19991231");
    EXPECT_EQ(SieDateText(229), "20000229");
    EXPECT_EQ(SieDateText(260701), "20260701");
}

TEST(SieCharacters, Cp437BothWays) {
    // å ä ö Å Ä Ö é ü in Windows-1252 and CP437.
    const std::string w1252 = "\xE5\xE4\xF6\xC5\xC4\xD6\xE9\xFC";
    const std::string cp437 = "\x86\x84\x94\x8F\x8E\x99\x82\x81";
    EXPECT_EQ(Cp437FromCp1252(w1252), cp437);
    EXPECT_EQ(Cp1252FromCp437(cp437), w1252);
    // What the other side lacks becomes '?': the euro sign, box drawing, controls.
    EXPECT_EQ(Cp437FromCp1252("\x80 AB\x01"), "? AB?");
    EXPECT_EQ(Cp1252FromCp437("\xC4\xE0"), "??");
}

TEST(SieCharacters, MultiByteUtf8) {
    // The result is true only when the text holds at least one well-formed multi-byte sequence.
    // Pure ASCII, a truncated lead byte and an overlong form all give false.
    EXPECT_TRUE(IsMultiByteUtf8("G\xC3\xA5rd"));
    EXPECT_FALSE(IsMultiByteUtf8("plain ascii"));
    EXPECT_FALSE(IsMultiByteUtf8("G\xE5rd"));   // Latin-1
    EXPECT_FALSE(IsMultiByteUtf8("\xC3"));      // cut short
    EXPECT_FALSE(IsMultiByteUtf8("\xC0\x80"));  // overlong
}

}  // namespace
}  // namespace mivra
