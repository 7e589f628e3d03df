#include "viewer/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivra {
namespace {

// Clicks "Sök" until the search reports the end of the text; the hit positions
// (0-based) and the reported count.
struct SearchRun {
    std::vector<std::size_t> hits;
    int reported = -1;
};
SearchRun SearchToEnd(std::string_view text, std::string_view term, SearchState& state) {
    SearchRun run;
    for (int clicks = 0; clicks < 100; ++clicks) {
        SearchOutcome out = SearchNext(text, term, state);
        if (!out.found) {
            run.reported = out.hits;
            return run;
        }
        EXPECT_EQ(out.selection_length, term.size());
        run.hits.push_back(out.selection_start);
    }
    ADD_FAILURE() << "the search never ended";
    return run;
}

TEST(TextSearch, FindsEachHitInTextOrderThenReportsTheCount) {
    struct Case {
        std::string text;
        std::string term;
        std::vector<std::size_t> hits;
    } cases[] = {
        {"bank Bank BANK", "BANK", {0, 5, 10}},
        {"aaaa", "aa", {0, 1, 2}},                     // overlapping hits
        {"1930 F\xD6RETAGSKONTO", "f\xF6r", {5}},      // ö matches Ö
        {"\xC5R \xE5r \xC4R \xE4r", "\xE5r", {0, 3}},  // å matches Å, not ä
        {"kassa", "bank", {}},
        {"abc", "abcd", {}},    // one longer than the text
        {"abc", "abcde", {}},   // two longer: ends the search all the same
        {"ab", "", {0, 1, 2}},  // an empty term matches before each character and at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.term);
        SearchState state;
        SearchRun run = SearchToEnd(c.text, c.term, state);
        EXPECT_EQ(run.hits, c.hits);
        EXPECT_EQ(run.reported, static_cast<int>(c.hits.size()));
        EXPECT_EQ(state.search_start, 1u);
        EXPECT_EQ(state.hit_count, 0);
    }
}

TEST(TextSearch, StartsOverAfterTheReport) {
    SearchState state;
    SearchRun first = SearchToEnd("bank Bank BANK", "bank", state);
    SearchRun again = SearchToEnd("bank Bank BANK", "bank", state);
    EXPECT_EQ(first.hits, again.hits);
}

TEST(TextSearch, ATextShortenedBehindTheSearchEndsItWithTheHitsSoFar) {
    SearchState state;
    ASSERT_TRUE(SearchNext("xxxxxxxx bank", "bank", state).found);
    EXPECT_EQ(state.search_start, 11u);
    SearchOutcome out = SearchNext("bank", "bank", state);
    EXPECT_FALSE(out.found);
    EXPECT_EQ(out.hits, 1);
    EXPECT_EQ(state.search_start, 1u);
    EXPECT_EQ(state.hit_count, 0);
}

}  // namespace
}  // namespace mivra
