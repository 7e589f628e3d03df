#include "viewer/text_search.h"

#include <string>

#include "text/cp1252.h"

namespace mivra {

SearchOutcome SearchNext(std::string_view text, std::string_view term, SearchState& state) {
    const std::string upper_text = UpperCp1252(text);
    const std::string upper_term = UpperCp1252(term);
    // A start past the last possible position (the text was shortened, or the
    // term is longer than the text) simply finds nothing and ends the search.
    std::size_t from = state.search_start - 1;
    std::size_t at =
        from <= upper_text.size() ? upper_text.find(upper_term, from) : std::string::npos;
    if (at != std::string::npos) {
        state.search_start = at + 2;
        ++state.hit_count;
        return {.found = true, .selection_start = at, .selection_length = upper_term.size()};
    }
    SearchOutcome done{.hits = state.hit_count};
    state = SearchState{};
    return done;
}

}  // namespace mivra
