#pragma once
// Turning an older per-year file set into one ledger file. The older version
// kept a fiscal year as base.rpd (the properties), base.hbk (the account
// region, already at the positions of a ledger) and base.dbk (the vouchers,
// one 127-byte record each), and the quick postings as "Auto_A.txt" ...
// "Auto_J.txt". A new ledger is built whole under a temporary name and only
// then given its name, so a failure never leaves half a ledger behind.

#include <array>
#include <optional>
#include <string>

#include "ledger/ledger.h"
#include "ledger/side_files.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

inline constexpr std::int64_t kOlderHbkLength = kEmptyLedgerLength;
inline constexpr int kQuickPostingFileLines = 21;
inline constexpr const char* kMovedFolderName = "Flyttat";

struct OlderFileSet {
    std::string base;  // the path without its extension
    std::string rpd, hbk, dbk;
    std::string bok() const { return base + ".bok"; }
};

// The set beside `base`, each file found with its extension in small or
// capital letters (sets copied from older disks often carry capitals);
// nothing when one of the three is missing.
std::optional<OlderFileSet> FindOlderSet(const std::string& base);

// The last four characters of the base's file name: the year, for sets named
// as the older version named them ("2004").
std::string OlderSetYear(const std::string& base);

// The number of vouchers of a .dbk of this length: (L / 127 + 1) rounded,
// minus 1, which is L / 127 for a whole file.
int OlderVoucherCount(std::int64_t dbk_length);

// A quick posting from the 21 lines of an "Auto_" file (Windows-1252, CR LF
// or LF): the name, then account and amount of rows 0-9. Nothing when the
// file has fewer lines or an account that is no 16-bit number.
std::optional<QuickPosting> ParseQuickPostingFile(const std::string& bytes);

using QuickPostings = std::array<QuickPosting, kQuickPostingCount>;

// Builds set.bok from the set: the .hbk's bytes with the given header, the
// properties of the .rpd, a blank last_copy_path, the quick postings, and the
// vouchers of the .dbk as records 2291 onwards. The files are checked first:
// an .hbk that is not 290000 bytes, an .rpd shorter than its record or a .dbk
// that ends in part of a voucher (or holds more than a ledger can) is refused
// with a message and nothing is written. Any other failure is fatal and
// leaves no set.bok. Files an earlier set.bok left beside it are moved aside
// first (ledger/side_files.h); where to is set in `moved_aside`.
[[nodiscard]] Outcome<std::string> BuildLedgerFromOlderSet(
    FileLayer& files, const OlderFileSet& set, const LedgerHeader& header,
    const QuickPostings& quick_postings, std::optional<MovedAside>* moved_aside = nullptr);

// The open command's conversion of a chosen .rpd. On success the result is
// the new ledger's path and the notice to show before it is opened.
struct OpenConversion {
    std::string bok_path;
    MessageBox notice;
    // The history line of the conversion could not be written.
    std::optional<MessageBox> history_failure = std::nullopt;
};
[[nodiscard]] Outcome<OpenConversion> ConvertChosenOlderSet(FileLayer& files,
                                                            const std::string& rpd_path,
                                                            const LedgerHeader& header);

// The fatal message of the open command.
Failure OpenCommandFailure();

// The start-up conversion of the sets of 1999-2008 lying in `folder`: each
// becomes folder/YYYY.bok with the quick postings of the "Auto_" files, and
// its older files move to folder/Flyttat. The path of the last ledger made,
// or empty when nothing was made or a conflict or failure stopped the run.
// A failure stops the run with a message and leaves that year's files as
// they were.
std::string ConvertOlderLedgersInFolder(FileLayer& files, UserInterface& ui,
                                        const std::string& folder);

}  // namespace mivra
