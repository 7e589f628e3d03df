/*
 * Builds the print entries by padding the text with a line end and four one-blank lines, then
 * deals them into pages of fixed line counts.
 */
#include "viewer/print_pages.h"

#include "viewer/text_lines.h"

namespace mivra {

std::vector<std::string> PrintEntries(std::string_view text) {
    std::string body(text);
    body += kLineEnd;
    for (int i = 0; i < kTrailingLines; ++i) {
        body += ' ';
        body += kLineEnd;
    }
    std::vector<std::string> entries = SplitLines(body);
    for (auto& entry : entries) entry.insert(0, kPrintMargin);
    entries.emplace_back();
    return entries;
}

std::vector<PrintPage> PaginateForPrint(std::string_view text) {
    const std::vector<std::string> entries = PrintEntries(text);
    std::vector<PrintPage> pages(1, PrintPage(kTopMarginLines));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        pages.back().push_back(entries[i]);
        // Index 0 never breaks, so page one takes entries 0 to 65, 66 in all; later pages take 65.
        if (i != 0 && i % kPageBreakEvery == 0) pages.emplace_back(kTopMarginLines);
    }
    pages.back().emplace_back();
    return pages;
}

}  // namespace mivra
