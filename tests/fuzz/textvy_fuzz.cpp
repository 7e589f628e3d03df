// Textvy's handling of a text file: splitting it into lines, showing them in
// the text area and saving them again, and the search through the shown text.
// A text saved unchanged must open again as the same lines, and every hit the
// search reports must be the term, in order, before the search starts over.
//
//   file 0  the text file
//   file 1  the search term

#include <cstdint>

#include "fuzz_support.h"
#include "text/cp1252.h"
#include "viewer/display_text.h"
#include "viewer/text_lines.h"
#include "viewer/text_search.h"

using namespace mivra;
using namespace mivra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sections = Sections(data, size);
    std::string_view file = SectionOr(sections, 0);
    std::string_view term = SectionOr(sections, 1);

    std::vector<std::string> lines = SplitLines(file);
    std::u16string display = DisplayTextFromLines(lines);
    if (!lines.empty()) {
        std::string saved = Cp1252TextFromDisplay(display);
        saved += kLineEnd;
        if (SplitLines(saved) != lines) Fail("a text saved unchanged opens as other lines");
    }

    // The window searches only for a term it has been given.
    if (term.empty()) return 0;
    std::string shown = Cp1252UnitsFromDisplay(display);
    const std::string upper_term = UpperCp1252(term);
    SearchState state;
    std::size_t previous = 0;
    int hits = 0;
    for (std::size_t round = 0;; ++round) {
        if (round > shown.size() + 1) Fail("the search does not come to an end");
        SearchOutcome outcome = SearchNext(shown, term, state);
        if (!outcome.found) {
            if (outcome.hits != hits) Fail("the hit count differs from the hits shown");
            break;
        }
        if (hits > 0 && outcome.selection_start <= previous) Fail("a hit before the previous one");
        if (outcome.selection_start + outcome.selection_length > shown.size())
            Fail("a hit past the end of the text");
        if (UpperCp1252(std::string_view(shown).substr(outcome.selection_start,
                                                       outcome.selection_length)) != upper_term)
            Fail("a hit that is not the term");
        previous = outcome.selection_start;
        ++hits;
    }
    return 0;
}
