/*
 * Wraps a timerfd as a wait object: Set and Cancel arm and disarm it, expiry makes the descriptor
 * readable, and Claim consumes the expiry by reading it.
 */
#include "platform/tasking/WaitableTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

// 1500 ms becomes 1 s and 500,000,000 ns, keeping the nanoseconds below one second.
timespec ToTimespec(std::uint32_t milliseconds) {
    return timespec{static_cast<time_t>(milliseconds / 1000),
                    static_cast<long>(milliseconds % 1000) * 1000000L};
}

}  // namespace

WaitableTimer::WaitableTimer()
    : descriptor(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
    }
}

WaitableTimer::~WaitableTimer() {
    close(descriptor);
}

void WaitableTimer::Set(std::uint32_t dueMs, std::uint32_t periodMs) {
    // The period comes first in itimerspec, then the first expiry.
    itimerspec setting{ToTimespec(periodMs), ToTimespec(dueMs)};
    if (dueMs == 0) {
        // A zero expiry would disarm the timer instead of making it due at once.
        setting.it_value.tv_nsec = 1;
    }
    timerfd_settime(descriptor, 0, &setting, nullptr);
}

void WaitableTimer::Cancel() {
    itimerspec disarmed{};
    timerfd_settime(descriptor, 0, &disarmed, nullptr);
}

int WaitableTimer::Descriptor() {
    return descriptor;
}

// Reading resets the expiration count; if another waiter read it first, the non-blocking read
// fails and the wait goes on.
bool WaitableTimer::Claim() {
    std::uint64_t expirations = 0;
    return read(descriptor, &expirations, sizeof expirations) == sizeof expirations;
}

}  // namespace platform
