#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tasking/EventObject.h"

namespace platform {

// A mutex that every process of the user can take by its name: an exclusive lock (flock) on a
// file of a private lock directory, the file named after a hash of the name. The lock belongs
// to the open file, so a process that ends without releasing it leaves it free, as a holder
// that ends abandons a mutex.
class NamedMutex {
public:
    enum class WaitResult { kAcquired, kTimeout, kWoken };

    // Opens (creating it when needed) the lock file of the name; throws SystemError when the
    // lock directory or the file cannot be opened.
    explicit NamedMutex(std::string_view name);
    // Releases the mutex when it is held.
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits until the mutex is held, timeoutMs passed (INFINITE: no limit) or the wake event
    // was signalled. Throws SystemError when the lock fails for another reason.
    WaitResult Acquire(uint32_t timeoutMs, EventObject& wake);
    void Release();
    bool IsHeld() const { return held; }

    // The lock file that stands for the name.
    static std::string LockFilePath(std::string_view name);

private:
    int fd = -1;
    bool held = false;
};

}  // namespace platform
