/*
 * Checks how report text is split into lines, read from a file and written back through DiskFiles,
 * using a temporary directory for every file.
 */
#include "viewer/text_lines.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace mivra {
namespace {

using Lines = std::vector<std::string>;

// CR LF counts as one line end but LF CR as two, a final line end adds no empty line, and every
// other byte, NUL and 0xFF included, stays in its line.
TEST(SplitLines, EndsLinesAtCrLfLoneCrAndLoneLf) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},  // a file written on Linux
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},  // LF then CR: two line ends
        {"a\r\nb", {"a", "b"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\r\n", {"a", ""}},
        {"a\n\r\n", {"a", ""}},
        {"", {}},
        {std::string("x\0y\r\n\xFF", 6), {std::string("x\0y", 3), "\xFF"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
    }
}

// A missing file, an empty file and a directory all give no result, while trailing blanks inside a
// line are kept.
TEST(ReadTextLines, ReadsAReportAsWrittenAndRefusesMissingOrEmptyFiles) {
    test::TempDir dir;
    test::WriteAll(dir.File("Saldo.txt"), "1910 KASSA\r\n1920 BANK  \r\n");
    EXPECT_EQ(ReadTextLines(dir.File("Saldo.txt"), DiskFiles()),
              (Lines{"1910 KASSA", "1920 BANK  "}));

    test::WriteAll(dir.File("tom.txt"), "");
    EXPECT_FALSE(ReadTextLines(dir.File("tom.txt"), DiskFiles()));
    EXPECT_FALSE(ReadTextLines(dir.File("saknas.txt"), DiskFiles()));
    EXPECT_FALSE(ReadTextLines(dir.path(), DiskFiles()));
}

// 40000 lines must all come back in order, the last one intact.
TEST(ReadTextLines, HoldsFarMoreLinesThanAFullLedgerWrites) {
    test::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 40000; ++i) bytes += "Ver " + std::to_string(i) + "\r\n";
    test::WriteAll(dir.File("Ver.txt"), bytes);
    auto lines = ReadTextLines(dir.File("Ver.txt"), DiskFiles());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 40000u);
    EXPECT_EQ(lines->back(), "Ver 39999");
}

// Exactly one CR LF is added after the text, so reading it back gives the same lines.
TEST(WriteTextFile, WritesTheTextAndOneLineEndSoAReopenedFileIsTheSame) {
    test::TempDir dir;
    const std::string path = dir.File("Dokument.txt");
    ASSERT_TRUE(WriteTextFile(path, "abc", DiskFiles()));
    EXPECT_EQ(test::ReadAll(path), "abc\r\n");
    EXPECT_EQ(ReadTextLines(path, DiskFiles()), (Lines{"abc"}));

    // Saving over a longer file leaves none of it behind.
    ASSERT_TRUE(WriteTextFile(path, "x\r\n\xE5\xE4\xF6", DiskFiles()));
    EXPECT_EQ(test::ReadAll(path), "x\r\n\xE5\xE4\xF6\r\n");

    // The write fails when the folder does not exist; it does not create it.
    EXPECT_FALSE(WriteTextFile(dir.File("saknas/Dokument.txt"), "abc", DiskFiles()));
}

}  // namespace
}  // namespace mivra
