#include "viewer/print_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivra {
namespace {

const std::string M = "        ";       // the left margin
const std::string Trail = M + " ";      // one of the four trailing lines
const std::vector<std::string> Top(5);  // five empty lines at the top of a page

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// T numbered lines joined by CR LF, without a final line end.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += "\r\n";
        text += "rad " + std::to_string(i);
    }
    return text;
}

TEST(PaginateForPrint, PrintsTheLinesWithMarginTrailingLinesAndTwoEmptyLines) {
    auto pages = PaginateForPrint("a\r\nb");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], Concat({Top, {M + "a", M + "b", Trail, Trail, Trail, Trail, "", ""}}));

    // A final line end gives one more line, an empty one with the margin.
    pages = PaginateForPrint("a\r\nb\r\n");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], Concat({Top, {M + "a", M + "b", M, Trail, Trail, Trail, Trail, "", ""}}));

    // A lone CR or LF ends a line as when a file is read.
    pages = PaginateForPrint("a\rb\nc");
    EXPECT_EQ(pages[0],
              Concat({Top, {M + "a", M + "b", M + "c", Trail, Trail, Trail, Trail, "", ""}}));
}

TEST(PaginateForPrint, BreaksAfterEntry65ThenAfterEvery65th) {
    struct Case {
        int text_lines;
        std::vector<std::size_t> page_sizes;  // lines per page, top margin included
    } cases[] = {
        // Entries 0..66: 66 on page 1; entry 66 and the closing line on page 2.
        {62, {5 + 66, 5 + 1 + 1}},
        // The final entry (index 65) ends page 1; page 2 holds only empty lines.
        {61, {5 + 66, 5 + 1}},
        {60, {5 + 65 + 1}},
        // Final entry index 130: pages of 66 and 65, then only the closing line.
        {126, {5 + 66, 5 + 65, 5 + 1}},
        {127, {5 + 66, 5 + 65, 5 + 1 + 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text_lines);
        auto pages = PaginateForPrint(NumberedLines(c.text_lines));
        std::vector<std::size_t> sizes;
        for (const auto& page : pages) sizes.push_back(page.size());
        EXPECT_EQ(sizes, c.page_sizes);
        for (const auto& page : pages) {
            EXPECT_EQ(std::vector<std::string>(page.begin(), page.begin() + 5), Top);
        }
    }
    auto pages = PaginateForPrint(NumberedLines(62));
    EXPECT_EQ(pages[0][5], M + "rad 1");
    EXPECT_EQ(pages[0][5 + 61], M + "rad 62");
    EXPECT_EQ(pages[0].back(), Trail);  // entry 65, the last trailing line
    EXPECT_EQ(pages[1], Concat({Top, {"", ""}}));
}

TEST(PaginateForPrint, PrintsEveryLineOfALongText) {
    const int lines = 30000;
    auto pages = PaginateForPrint(NumberedLines(lines));
    std::size_t printed = 0;
    for (const auto& page : pages) printed += page.size() - 5;
    EXPECT_EQ(printed, static_cast<std::size_t>(lines + 4 + 1 + 1));
    // Entries 0..30004: 66 on page 1, then 65 to a page.
    EXPECT_EQ(pages.size(), 1u + (30004 - 65 + 64) / 65);
    EXPECT_EQ(pages.back().end()[-7], M + "rad 30000");
}

}  // namespace
}  // namespace mivra
