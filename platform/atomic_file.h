#pragma once
// The one way a whole file is written: under a temporary name in the target's
// folder, synced, and renamed into place only once it is complete, so a full
// disk or a crash leaves either the old file or the new one, never a mix.
//
// A whole file written under a temporary name in the target's folder and
// renamed into place only once it is complete and synced. Until Commit the
// target is untouched; a staged file that is never committed is removed.

#include <string>
#include <string_view>

#include "platform/file_layer.h"

namespace mivra {

class StagedFile {
  public:
    explicit StagedFile(std::string target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where to write the content; a name in the target's folder not yet taken.
    const std::string& temp_path() const { return temp_; }
    const std::string& target() const { return target_; }

    // Renames the temporary file onto the target (replacing a file there) and
    // syncs the folder so the new name survives a power cut. The caller has
    // written, synced and closed the temporary file first.
    [[nodiscard]] bool Commit();

  private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

// Writes `bytes` as the whole new content of `path` through a StagedFile:
// the old file stays as it was until the new one is complete and synced.
// False on any failure; nothing is then left beside the target.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                       FileLayer& files = DiskFiles());

}  // namespace mivra
