#pragma once
// A whole file written under a temporary name in the target's folder and
// renamed into place only once it is complete and synced. Until Commit the
// target is untouched; a staged file that is never committed is removed.

#include <string>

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

}  // namespace mivra
