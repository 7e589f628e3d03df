#pragma once
// The one way the program touches a ledger file. Every record read and write
// goes through here, so tests can make the Nth write come short or fail and
// check that no failure is ever reported as success.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace mivra {

// A whole file's bytes as they stood when it was read.
class FileBytes {
  public:
    virtual ~FileBytes() = default;
    virtual std::span<const std::byte> bytes() const = 0;
};

class FileHandle {
  public:
    virtual ~FileHandle() = default;
    // Reads exactly bytes.size() bytes at offset; false on error or short read.
    [[nodiscard]] virtual bool ReadAt(std::int64_t offset, std::span<std::byte> bytes) = 0;
    // Writes all bytes at offset (growing the file, the hole filled with zero
    // bytes); false when not every byte was written.
    [[nodiscard]] virtual bool WriteAt(std::int64_t offset, std::span<const std::byte> bytes) = 0;
    // Flushes written data to the disk; false when the disk did not confirm.
    [[nodiscard]] virtual bool Sync() = 0;
    [[nodiscard]] virtual std::optional<std::int64_t> Length() = 0;
    // Cuts the file to `length` bytes; only used to drop a torn voucher after
    // a copy of the whole file has been kept.
    [[nodiscard]] virtual bool Truncate(std::int64_t length) = 0;
    // The whole file in one piece, for a reader that goes through all of it:
    // nothing on error. This one reads it into one buffer through ReadAt; the
    // disk's maps it instead, which spares copying it.
    [[nodiscard]] virtual std::shared_ptr<const FileBytes> ReadWhole();
    // The same, always read into a buffer of its own: for a reader whose file
    // may be cut shorter while it reads, which a mapping would not survive.
    [[nodiscard]] std::shared_ptr<const FileBytes> CopyWhole();
    // Whether another opening holds the one writer's lock (FileLayer::
    // LockExclusive) on this file at this moment; false when that cannot be told.
    virtual bool WriterHoldsLock() { return false; }
    // The operating system's error number of the last failed call; 0 when unknown.
    virtual int LastError() const { return 0; }
};

enum class OpenMode {
    Read,       // existing file, read only
    ReadWrite,  // existing file
    Create,     // create or truncate, read and write
    Append,     // create when missing, never truncate; read and write
};

// An advisory lock on a file, held until the object is destroyed. The kernel
// drops it when the process ends, even at once, so a crash never leaves a
// ledger locked.
class FileLock {
  public:
    virtual ~FileLock() = default;
};

struct LockAttempt {
    std::unique_ptr<FileLock> lock;  // set when the lock was taken
    bool held_elsewhere = false;     // another opening of the file holds it
};

class FileLayer {
  public:
    virtual ~FileLayer() = default;
    // Nothing when the file cannot be opened in that mode, or when it is not
    // a regular file (a pipe, a device or a folder is never opened).
    virtual std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) = 0;
    // Takes the one writer's lock on an existing regular file, waiting up to
    // `wait_seconds` while another holds it. Any process, and any other
    // opening in this process, is kept out until the lock is let go.
    virtual LockAttempt LockExclusive(const std::string& path, int wait_seconds = 0);
    // Gives the file or folder at `from` the name `to` on the same disk,
    // never over an existing one, and syncs both folders' names; false when
    // it was not renamed.
    [[nodiscard]] virtual bool Rename(const std::string& from, const std::string& to);
};

// POSIX files; Sync is fsync.
class DiskFileLayer final : public FileLayer {
  public:
    std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
};

// The process-wide disk layer for code that has no layer handed to it.
FileLayer& DiskFiles();

// A whole file's bytes read through `files` (settings and lists beside a
// ledger, a statement, a history): nothing when it cannot be opened or read,
// or when it is longer than `max_bytes`, which no file of that kind can be.
[[nodiscard]] std::optional<std::string> ReadWholeFile(
    FileLayer& files, const std::string& path,
    std::int64_t max_bytes = std::numeric_limits<std::int64_t>::max());

// Makes the folder at `path` (not its parents) unless it is there; false when
// it is not a folder afterwards. The new folder's name is synced into its parent.
[[nodiscard]] bool EnsureFolder(const std::string& path);

// Whether a file or folder is at `path`; false for an empty path and when the
// disk cannot tell.
bool FileExists(const std::string& path);

}  // namespace mivra
