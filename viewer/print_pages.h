#pragma once
// The printed page layout of the viewer: every page opens with five empty
// lines, every text line carries a left margin of eight blanks, and a page
// break follows every 65th entry, so the first page holds 66 entries and each
// later one 65. The fixed-width reports are laid out for exactly this.

#include <string>
#include <string_view>
#include <vector>

namespace mivra {

inline constexpr std::string_view kPrintMargin = "        ";
inline constexpr int kTopMarginLines = 5;
inline constexpr int kPageBreakEvery = 65;
inline constexpr int kTrailingLines = 4;  // lines of one blank after the text

using PrintPage = std::vector<std::string>;

// The entries to print for a text of Windows-1252 bytes with CR LF line ends:
// the text with one more CR LF and four lines of one blank after it, split
// into lines as a text file is read, each with the margin, then one empty
// entry. A text of T lines (counted that way) gives T + 5 entries.
std::vector<std::string> PrintEntries(std::string_view text);

// The printed pages, each as its lines from the top: five empty lines, the
// entries with a page break after each entry whose index is a nonzero
// multiple of 65, and one empty line after the last entry.
std::vector<PrintPage> PaginateForPrint(std::string_view text);

}  // namespace mivra
