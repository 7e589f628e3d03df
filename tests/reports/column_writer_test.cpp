/*
 * Tests ColumnWriter, which places text at 1-based columns, pads with blanks, and ends the line
 * with CR LF when asked for a column below the current one. Columns are counted in bytes. Number
 * pieces reserve a sign place and a trailing blank. Take hands over the bytes and starts again at
 * column 1. RightAligned pads on the left but never shortens its text.
 */
#include "reports/column_writer.h"

#include <gtest/gtest.h>

namespace mivra {
namespace {

TEST(ColumnWriter, PlacesPiecesByTheColumnModel) {
    struct Case {
        const char* name;
        void (*write)(ColumnWriter&);
        const char* expected;
    } cases[] = {
        {"pads up to the column", [](ColumnWriter& w) { w.At(4, "AB"); }, "   AB"},
        {"at the current column nothing is added",
         [](ColumnWriter& w) { w.At(1, "AB").At(3, "C"); }, "ABC"},
        {"a piece without column follows directly",
         [](ColumnWriter& w) { w.At(2, "AB").Put("CD"); }, " ABCD"},
        {"a lower column ends the line and indents",
         [](ColumnWriter& w) { w.At(2, "ABCDEF").At(4, "X"); }, " ABCDEF\r\n   X"},
        {"an open line stays open at the end", [](ColumnWriter& w) { w.At(2, "1510"); }, " 1510"},
        {"an open line is ended by the next line at a lower column",
         [](ColumnWriter& w) { w.At(2, "1510").At(2, "1930"); }, " 1510\r\n 1930"},
        {"an empty line is a bare CR LF", [](ColumnWriter& w) { w.EndLine().At(2, "X").EndLine(); },
         "\r\n X\r\n"},
        {"a number carries the sign's place and a blank after it",
         [](ColumnWriter& w) { w.At(2, "VER. ").Number(41).EndLine(); }, " VER.  41 \r\n"},
        {"a negative number carries its minus", [](ColumnWriter& w) { w.Number(-7); }, "-7 "},
        {"a placed number", [](ColumnWriter& w) { w.NumberAt(3, 5); }, "   5 "},
        {"a line end after the last piece", [](ColumnWriter& w) { w.At(39, "K").EndLine(); },
         "                                      K\r\n"},
    };
    // Each case starts from a fresh writer at column 1.
    for (const auto& c : cases) {
        ColumnWriter w;
        c.write(w);
        EXPECT_EQ(w.bytes(), c.expected) << c.name;
    }
}

TEST(ColumnWriter, CountsColumnsInBytesOfWindows1252) {
    ColumnWriter w;
    // The leading blank and three bytes bring the column to 5, one blank pads to 6, and "X" leaves
    // the column at 7.
    w.At(2, "\xC5\xC4\xD6").At(6, "X");  // three one-byte letters end in column 4
    EXPECT_EQ(w.bytes(), " \xC5\xC4\xD6 X");
    EXPECT_EQ(w.column(), 7);
}

TEST(ColumnWriter, TakeStartsOver) {
    ColumnWriter w;
    w.At(5, "A");
    // Take returns what was written and resets the column to 1, so the next At(2, ...) pads with a
    // single blank.
    EXPECT_EQ(w.Take(), "    A");
    EXPECT_EQ(w.column(), 1);
    w.At(2, "B");
    EXPECT_EQ(w.bytes(), " B");
}

// Text already wider than the width, as in the 13-byte case against 12, comes back unchanged.
TEST(RightAligned, PadsButNeverCuts) {
    EXPECT_EQ(RightAligned("125,00-", 12), "     125,00-");
    EXPECT_EQ(RightAligned("999999999,99+", 13), "999999999,99+");
    EXPECT_EQ(RightAligned("1234567890123", 12), "1234567890123");
}

}  // namespace
}  // namespace mivra
