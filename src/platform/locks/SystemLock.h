#pragma once

#include <string>

namespace platform {

// A lock shared by every process of the user that names it: an exclusive flock on the file
// "<name>.lock" in $XDG_RUNTIME_DIR (or "/tmp/<name>-<uid>.lock"). Held from construction to
// destruction. When the lock file cannot be opened the lock is not held (see IsHeld), so that
// a caller can decide to go on unserialised rather than fail.
class SystemLock {
public:
    explicit SystemLock(const std::string& name);
    ~SystemLock();

    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

    bool IsHeld() const noexcept { return fd >= 0; }

private:
    int fd = -1;
};

}  // namespace platform
