/*
 * Asks the system directly for the ids of the caller, and probes another process with signal 0,
 * which delivers nothing.
 */
#include "platform/process/ProcessIdentity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int32_t CurrentProcessId() noexcept {
    return static_cast<int32_t>(getpid());
}

int32_t CurrentThreadId() noexcept {
    return static_cast<int32_t>(gettid());
}

bool ProcessExists(int32_t processId) noexcept {
    // Zero and negative ids would make kill address process groups, so they are refused first;
    // EPERM still proves that the process exists.
    return processId > 0 && (kill(processId, 0) == 0 || errno == EPERM);
}

}  // namespace platform
