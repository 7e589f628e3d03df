/*
 * Takes an exclusive, non-blocking flock on the lock file and keeps the descriptor open until
 * destruction, which releases the lock; also derives the per-user lock path and the socket path
 * that goes with it.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace mivra {

InstanceLock::InstanceLock(const std::string& lock_path) {
    fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // A lock file that cannot be opened counts as acquired, so the program still starts.
        acquired_ = true;
        return;
    }
    // Only EWOULDBLOCK, meaning another holder, gives false; any other flock error is also treated
    // as acquired.
    acquired_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string DefaultInstanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? runtime : "/tmp";
    return folder + "/mivra-" + std::to_string(::getuid()) + ".lock";
}

std::string HandOverSocketPath(const std::string& lock_path) {
    constexpr std::string_view kLock = ".lock";
    std::string path = lock_path;
    if (path.ends_with(kLock)) path.erase(path.size() - kLock.size());
    return path + ".sock";
}

}  // namespace mivra
