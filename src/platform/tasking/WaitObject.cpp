/*
 * Waits on several objects with one poll() over their descriptors. A ready descriptor only makes
 * its object a candidate: Claim decides, and when it refuses, the scan goes on and polling resumes
 * with the time left until a deadline fixed at the start.
 */
#include "platform/tasking/WaitObject.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline for poll(), rounded up so that a wait never ends early;
// -1 for no limit.
int RemainingMilliseconds(bool unlimited, Clock::time_point deadline) {
    if (unlimited) {
        return -1;
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
        return 0;
    }
    // A wait of 3,000,000,000 ms exceeds INT_MAX, so poll() gets 2,147,483,647 and the loop in
    // WaitForMultiple waits again for the rest.
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

}  // namespace

short WaitObject::PollEvents() const {
    return POLLIN;
}

int WaitForMultiple(std::span<WaitObject* const> objects, std::uint32_t timeoutMs) {
    if (objects.empty() || objects.size() > kMaximumWaitObjects) {
        return kWaitFailed;
    }
    std::array<pollfd, kMaximumWaitObjects> descriptors{};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        int descriptor = objects[i]->Descriptor();
        if (descriptor < 0) {
            return kWaitFailed;
        }
        descriptors[i] = pollfd{descriptor, objects[i]->PollEvents(), 0};
    }
    const bool unlimited = timeoutMs == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
    for (;;) {
        int timeout = RemainingMilliseconds(unlimited, deadline);
        int ready = poll(descriptors.data(), objects.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            return kWaitFailed;
        }
        // After EINTR ready is -1 and revents may be stale, so nothing is scanned.
        for (std::size_t i = 0; ready > 0 && i < objects.size(); ++i) {
            if (descriptors[i].revents & POLLNVAL) {
                return kWaitFailed;
            }
            if (descriptors[i].revents != 0 && objects[i]->Claim()) {
                return static_cast<int>(i);
            }
        }
        // Tests the timeout given to poll(): with 0.4 ms left it was 1, so another pass with 0
        // checks the objects once more before giving up.
        if (timeout == 0) {
            return kWaitTimeout;
        }
    }
}

bool PauseUnlessStopped(std::uint32_t timeoutMs, WaitObject* stop) {
    if (stop == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return true;
    }
    WaitObject* const objects[] = {stop};
    // A failed wait also returns false, as if stopped.
    return WaitForMultiple(objects, timeoutMs) == kWaitTimeout;
}

}  // namespace platform
