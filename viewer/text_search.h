#pragma once
// The viewer's search: case-insensitive by the Swedish (Windows-1252) upper
// case, forward from one hit to the next, one position after the previous
// hit so that overlapping hits count, and a hit count reported at the end.

#include <cstddef>
#include <string_view>

namespace mivra {

struct SearchState {
    std::size_t search_start = 1;  // 1-based position where the next scan begins
    int hit_count = 0;             // hits since the search began
};

struct SearchOutcome {
    bool found = false;
    std::size_t selection_start = 0;   // hit: counted from 0
    std::size_t selection_length = 0;  // hit: the term's length
    int hits = 0;                      // end of the text: the hits counted
};

// Scans `text` for `term` from state.search_start. A hit moves the start one
// position past it and counts it. Without a further hit, the search has
// reached the end of the text: the outcome carries the count and the state
// starts over. Both texts are Windows-1252 bytes.
SearchOutcome SearchNext(std::string_view text, std::string_view term, SearchState& state);

}  // namespace mivra
