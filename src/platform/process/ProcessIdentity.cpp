#include "platform/process/ProcessIdentity.h"

#include <unistd.h>

namespace platform {

int32_t CurrentProcessId() noexcept {
    return static_cast<int32_t>(getpid());
}

int32_t CurrentThreadId() noexcept {
    return static_cast<int32_t>(gettid());
}

}  // namespace platform
