#pragma once
// Only one Mivra runs at a time. An advisory lock on a file held for the life
// of the process: the kernel drops it when the process ends, even at once,
// so a crash never leaves the program unable to start.

#include <string>

namespace mivra {

class InstanceLock {
  public:
    // Takes the lock on `lock_path` (created when missing).
    explicit InstanceLock(const std::string& lock_path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds it. A lock file that cannot be created
    // at all does not stop the program.
    bool acquired() const { return acquired_; }

  private:
    int fd_ = -1;
    bool acquired_ = false;
};

// The lock file of the current user: in XDG_RUNTIME_DIR, else the temporary folder.
std::string DefaultInstanceLockPath();

// Where the instance holding `lock_path` listens for ledgers handed over by a
// later start: the same name with ".sock" for ".lock".
std::string HandOverSocketPath(const std::string& lock_path);

}  // namespace mivra
