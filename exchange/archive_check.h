#pragma once
// Checks a year's archive (exchange/archive.h) years after it was written:
// every file against the manifest, the SIE file's balances against the
// ledger in the archive, and every underlag against its index.

#include <functional>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "platform/outcome.h"

namespace mivra {

struct ArchiveCheck {
    // What does not hold, one Swedish sentence each (UTF-8); empty when all does.
    std::vector<std::string> problems;
    int files = 0;        // files the manifest lists
    int attachments = 0;  // underlag the index lists
};

// Called after each file of the manifest is checked.
using ArchiveProgress = std::function<void(int done, int total)>;

// A failure only when the file cannot be read as a zip archive at all.
[[nodiscard]] Outcome<ArchiveCheck> CheckYearArchive(const std::string& archive_path,
                                                     const ArchiveProgress& progress = {},
                                                     FileLayer& files = DiskFiles());

}  // namespace mivra
