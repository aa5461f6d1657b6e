/*
 * Takes a blocking exclusive flock on a per-user lock file in the constructor and releases it in
 * the destructor.
 */
#include "platform/locks/SystemLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

std::string LockFilePath(const std::string& name) {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && runtimeDir[0] == '/') {
        return std::string(runtimeDir) + "/" + name + ".lock";
    }
    // /tmp is shared between users: the uid keeps one user from blocking another's lock.
    return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

SystemLock::SystemLock(const std::string& name) {
    const int lockFile =
        open(LockFilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFile < 0) {
        return;
    }
    int rc;
    // A signal handler can interrupt the wait with EINTR; the lock is then simply asked for again.
    do {
        rc = flock(lockFile, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        close(lockFile);
        return;
    }
    // Set only once the lock is held, so fd >= 0 means locked and not merely opened.
    fd = lockFile;
}

SystemLock::~SystemLock() {
    if (fd >= 0) {
        flock(fd, LOCK_UN);
        close(fd);
    }
}

}  // namespace platform
