/*
 * Refuses a user-named output file that is the open ledger itself or an existing file beginning
 * with the ledger identification text, and returns the refusal or nothing.
 */
#include "ledger/output_guard.h"

#include <cstring>
#include <span>

#include "ledger/ledger_paths.h"
#include "ledger/records.h"

namespace mivra {

std::optional<std::string> OutputTargetRefusal(const std::string& target,
                                               const std::string& ledger_path, FileLayer& files) {
    std::string refusal =
        "Filen " + target + " är en bokföringsbok och skrivs inte över. Välj ett annat filnamn.";
    // An empty ledger path skips the identity test and leaves only the content test.
    if (!ledger_path.empty() && SameFile(target, ledger_path)) return refusal;
    if (auto file = files.Open(target, OpenMode::Read)) {
        std::string head(kIdentWidth, '\0');
        if (file->ReadAt(0, std::as_writable_bytes(std::span(head))) &&
            std::memcmp(head.data(), kIdentText, kIdentWidth) == 0) {
            return refusal;
        }
    }
    return std::nullopt;
}

}  // namespace mivra
