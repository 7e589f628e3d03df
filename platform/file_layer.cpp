#include "platform/file_layer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace mivra {
namespace {

class BufferBytes final : public FileBytes {
  public:
    explicit BufferBytes(std::size_t size) : buffer_(new std::byte[size]), size_(size) {}
    std::span<const std::byte> bytes() const override { return {buffer_.get(), size_}; }
    std::span<std::byte> writable() { return {buffer_.get(), size_}; }

  private:
    // Left uninitialised: the read fills it, and zeroing it first would cost
    // as much again as the read.
    std::unique_ptr<std::byte[]> buffer_;
    std::size_t size_;
};

// A private read-only mapping, its pages brought in at once. Touching a page
// the file no longer reaches kills the process (SIGBUS), so a file that may
// be cut shorter while it is mapped must be copied instead. Every ledger
// write that replaces the whole file renames a new one into place, which
// leaves the mapped one as it was; but the holder of the writer's lock cuts
// the ledger in place when a posting or an SIE append is undone after a
// failed write, and when it cuts off a torn voucher as it opens the ledger.
// A reader therefore maps a ledger only when no writer holds it (see
// OpenLedger); a writer maps its own, which only it can cut, and reads no
// further than it cuts.
class MappedBytes final : public FileBytes {
  public:
    MappedBytes(void* data, std::size_t size) : data_(data), size_(size) {}
    ~MappedBytes() override { ::munmap(data_, size_); }
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    std::span<const std::byte> bytes() const override {
        return {static_cast<const std::byte*>(data_), size_};
    }

  private:
    void* data_;
    std::size_t size_;
};

class DiskFile final : public FileHandle {
  public:
    explicit DiskFile(int fd) : fd_(fd) {}
    ~DiskFile() override { ::close(fd_); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    bool ReadAt(std::int64_t offset, std::span<std::byte> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Failed(n == 0 ? EIO : errno);
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool WriteAt(std::int64_t offset, std::span<const std::byte> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Failed(n == 0 ? ENOSPC : errno);
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool Sync() override { return ::fsync(fd_) == 0 || Failed(errno); }

    bool Truncate(std::int64_t length) override {
        return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 || Failed(errno);
    }

    int LastError() const override { return error_; }

    bool WriterHoldsLock() override {
        // A shared lock cannot be had while the exclusive one is held; when it
        // can, it is let go again at once.
        if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) {
            (void)::flock(fd_, LOCK_UN);
            return false;
        }
        return errno == EWOULDBLOCK;
    }

    std::shared_ptr<const FileBytes> ReadWhole() override {
        auto length = Length();
        if (!length) return nullptr;
        auto size = static_cast<std::size_t>(*length);
        if (size == 0) return CopyWhole();
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
        if (data == MAP_FAILED) return CopyWhole();
        return std::make_shared<MappedBytes>(data, size);
    }

    std::optional<std::int64_t> Length() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        return static_cast<std::int64_t>(st.st_size);
    }

  private:
    bool Failed(int error) {
        error_ = error;
        return false;
    }

    int fd_;
    int error_ = 0;
};

class DiskLock final : public FileLock {
  public:
    explicit DiskLock(int fd) : fd_(fd) {}
    ~DiskLock() override { ::close(fd_); }  // closing the descriptor lets go of the lock
    DiskLock(const DiskLock&) = delete;
    DiskLock& operator=(const DiskLock&) = delete;

  private:
    int fd_;
};

// Opens `path` only when it is a regular file. Opening a named pipe blocks
// until a writer comes and opening a device may act on it, so the name is
// looked at first and the opening itself never waits; the descriptor is then
// checked again in case the name was swapped in between.
int OpenRegular(const std::string& path, int flags) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::optional<std::string> ReadWholeFile(FileLayer& files, const std::string& path,
                                         std::int64_t max_bytes) {
    auto file = files.Open(path, OpenMode::Read);
    if (!file) return std::nullopt;
    auto length = file->Length();
    if (!length || *length < 0 || *length > max_bytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*length), '\0');
    if (!bytes.empty() && !file->ReadAt(0, std::as_writable_bytes(std::span(bytes))))
        return std::nullopt;
    return bytes;
}

std::shared_ptr<const FileBytes> FileHandle::ReadWhole() { return CopyWhole(); }

std::shared_ptr<const FileBytes> FileHandle::CopyWhole() {
    auto length = Length();
    if (!length || *length < 0) return nullptr;
    auto whole = std::make_shared<BufferBytes>(static_cast<std::size_t>(*length));
    if (!ReadAt(0, whole->writable())) return nullptr;
    return whole;
}

std::unique_ptr<FileHandle> DiskFileLayer::Open(const std::string& path, OpenMode mode) {
    int flags = 0;
    switch (mode) {
        case OpenMode::Read:
            flags = O_RDONLY;
            break;
        case OpenMode::ReadWrite:
            flags = O_RDWR;
            break;
        case OpenMode::Create:
            flags = O_RDWR | O_CREAT | O_TRUNC;
            break;
        case OpenMode::Append:
            flags = O_RDWR | O_CREAT;
            break;
    }
    int fd = OpenRegular(path, flags);
    if (fd < 0) return nullptr;
    return std::make_unique<DiskFile>(fd);
}

namespace {

void SyncFolderOf(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) parent = ".";
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool FileLayer::Rename(const std::string& from, const std::string& to) {
    // rename() would replace a file at `to` without a word.
    if (FileExists(to)) return false;
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    SyncFolderOf(to);
    SyncFolderOf(from);
    return true;
}

LockAttempt FileLayer::LockExclusive(const std::string& path, int wait_seconds) {
    LockAttempt attempt;
    int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0) return attempt;
    // flock, not fcntl: an fcntl lock would be dropped as soon as this process
    // closes any other descriptor of the ledger, which copying and reopening do.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            attempt.lock = std::make_unique<DiskLock>(fd);
            attempt.held_elsewhere = false;
            return attempt;
        }
        int error = errno;
        if (error == EINTR) continue;
        attempt.held_elsewhere = error == EWOULDBLOCK;
        if (!attempt.held_elsewhere || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
    return attempt;
}

bool EnsureFolder(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    if (!std::filesystem::create_directory(path, ec) || ec) return false;
    // The folder's name lives in its parent; without this a power cut could
    // take the folder, and every file in it, away again.
    SyncFolderOf(path);
    return std::filesystem::is_directory(path, ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

FileLayer& DiskFiles() {
    static DiskFileLayer layer;
    return layer;
}

}  // namespace mivra
