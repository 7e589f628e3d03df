#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <span>

namespace mivra {
namespace {

// Folders that cannot be synced (some network and virtual file systems)
// report EINVAL; only a real input/output error counts as a failure.
bool SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    bool ok = ::fsync(fd) == 0 || errno != EIO;
    ::close(fd);
    return ok;
}

}  // namespace

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {
    namespace fs = std::filesystem;
    fs::path t(target_);
    // A hidden name beside the target: same folder, so the rename is atomic.
    std::string stem = "." + t.filename().string() + ".mivra-";
    for (int i = 1;; ++i) {
        fs::path candidate = t.parent_path() / (stem + std::to_string(i) + ".tmp");
        std::error_code ec;
        if (!fs::exists(candidate, ec) || i > 9999) {
            temp_ = candidate.string();
            break;
        }
    }
}

StagedFile::~StagedFile() {
    if (!committed_) ::unlink(temp_.c_str());
}

bool StagedFile::Commit() {
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    return SyncFolder(std::filesystem::path(target_).parent_path());
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, FileLayer& files) {
    StagedFile staged(path);
    {
        auto file = files.Open(staged.temp_path(), OpenMode::Create);
        if (!file) return false;
        auto data = std::as_bytes(std::span<const char>(bytes.data(), bytes.size()));
        if (!data.empty() && !file->WriteAt(0, data)) return false;
        if (!file->Sync()) return false;
    }
    return staged.Commit();
}

}  // namespace mivra
