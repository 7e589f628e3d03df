#pragma once
// "Spara bokföringen som..." and "Spara kopia av bokföringen som...": the
// rules that refuse a target and the copying itself. Every change is written
// when it is made, so these commands only ever copy the whole file.

#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

enum class SaveKind { SaveAs, SaveCopy };

// Both commands need a voucher; a ledger without one is not worth a copy.
MessageBox NoVouchersNotice();

// The refusals of a chosen target, in the order they are tested: the open
// ledger itself (exactly its path, or the same file under another spelling),
// then a name that does not end in ".bok".
std::optional<Failure> RefuseSaveTarget(SaveKind kind, const std::string& chosen,
                                        const std::string& ledger_path);

// The file name the copy dialog proposes: the last copy's path, trimmed.
std::string ProposedCopyPath(const std::string& last_copy_path_field);

// Whether replacing an existing file needs the user's yes: not when it is the
// last copy made, which is replaced without a question.
bool CopyNeedsQuestion(const std::string& chosen, const std::string& last_copy_path_field,
                       bool target_exists);
MessageBox ReplaceCopyQuestion();

// The 127-byte last_copy_path after a copy to `chosen`: the path filled with
// blanks, or the earlier value when the path does not fit (127 characters or
// more, or characters the ledger's code page cannot hold).
std::string LastCopyPathAfter(const std::string& chosen, const std::string& current_field);

// The failures that end the program.
Failure SaveAsFailure();
Failure SaveCopyFailure();

// Both commands carry every file kept beside the ledger along (its history
// and underlag too) and write in both histories what was done. Files another
// ledger of the copy's name left there are moved aside first, as for a new
// ledger, except the side files of the ledger's own last copy, which the new
// copy replaces. A target another program has open for writing is refused.
// On success: what the user is to be told (a move aside, a history line that
// could not be written), in order.
using SaveNotices = std::vector<MessageBox>;

// Copies the open ledger to `chosen` and goes on in the copy: only
// ledger_path changes. The ledger is open on its new file afterwards.
[[nodiscard]] Outcome<SaveNotices> SaveLedgerAs(FileLayer& files, Ledger& ledger,
                                                const std::string& chosen);

// Copies the open ledger to `chosen` and goes on in the original, which then
// remembers the copy's path. The copy carries the path of the copy before it.
[[nodiscard]] Outcome<SaveNotices> SaveLedgerCopy(FileLayer& files, Ledger& ledger,
                                                  const std::string& chosen);

}  // namespace mivra
