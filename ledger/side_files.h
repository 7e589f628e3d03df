#pragma once
// Files left beside a ledger's name by an earlier ledger of that name. A new
// ledger must not take them over (last year's reported VAT periods, bank
// lines already posted, a history and underlag of vouchers it does not
// have), and they are legal records, so they are moved aside, never deleted.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

struct MovedAside {
    std::string folder;              // "<name>.tidigare-ÅÅÅÅMMDD-TTMMSS" beside the ledger
    std::vector<std::string> names;  // the files and folders moved, by their own names
};

// Moves every side file and folder of `ledger_path` (ledger/ledger_paths.h)
// that is there into a new folder beside it, named after the local time
// `now` ("-2", "-3", ... when that name is taken), keeping their names.
// Nothing when none is there. When one cannot be moved, those already moved
// are put back and the refusal names the file and ends with `not_done`.
[[nodiscard]] Outcome<std::optional<MovedAside>> MoveSideFilesAside(
    const std::string& ledger_path, FileLayer& files, std::time_t now,
    const std::string& not_done = "Den nya bokföringsboken har inte skapats.");

// Puts moved files back where they were, for a creation that failed after
// the move; a file that cannot go back stays in the folder, and so does the
// folder then.
void PutSideFilesBack(const std::string& ledger_path, const MovedAside& moved, FileLayer& files);

// What the user is told once (UTF-8).
MessageBox MovedAsideNotice(const MovedAside& moved);

}  // namespace mivra
