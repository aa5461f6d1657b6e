#include "platform/locks/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/SystemError.h"

namespace platform {
namespace {

// How often a waiter tries the lock again: flock offers no wait that a wake event can end.
constexpr uint32_t kRetryMilliseconds = 20;

std::string LockDirectory() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && runtimeDir[0] == '/') {
        return std::string(runtimeDir) + "/frelk-mutex";
    }
    // /tmp is shared between users: the directory is the user's own (checked when opened).
    return "/tmp/frelk-mutex-" + std::to_string(getuid());
}

// Creates the directory when missing; it must be a real directory of this user that no one
// else may write into, so that no other user can plant or hold its lock files.
std::string OpenLockDirectory() {
    const std::string directory = LockDirectory();
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
    struct stat status {};
    if (lstat(directory.c_str(), &status) != 0) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw SystemError(kErrorAccessDenied);
    }
    return directory;
}

uint64_t NameHash(std::string_view name) {
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

}  // namespace

std::string NamedMutex::LockFilePath(std::string_view name) {
    char fileName[32];
    std::snprintf(fileName, sizeof fileName, "/%016llx.lock",
                  static_cast<unsigned long long>(NameHash(name)));
    return LockDirectory() + fileName;
}

NamedMutex::NamedMutex(std::string_view name) {
    OpenLockDirectory();
    fd = open(LockFilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
}

NamedMutex::~NamedMutex() {
    Release();
    close(fd);
}

NamedMutex::WaitResult NamedMutex::Acquire(uint32_t timeoutMs, EventObject& wake) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held = true;
            return WaitResult::kAcquired;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            throw SystemError(SystemErrorFromErrno(errno));
        }
        uint32_t pause = kRetryMilliseconds;
        if (timeoutMs != INFINITE) {
            // Rounded up, so that the wait never gives up before its time.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return WaitResult::kTimeout;
            }
            pause = std::min<uint32_t>(pause, static_cast<uint32_t>(left.count()));
        }
        if (wake.Wait(pause)) {
            return WaitResult::kWoken;
        }
    }
}

void NamedMutex::Release() {
    if (held) {
        flock(fd, LOCK_UN);
        held = false;
    }
}

}  // namespace platform
