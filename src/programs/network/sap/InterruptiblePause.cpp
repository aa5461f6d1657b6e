#include "programs/network/sap/InterruptiblePause.h"

#include <algorithm>

namespace {

// Longer pauses (the interval option allows thousands of years) wait this long, which keeps the
// deadline within the clock's range.
constexpr std::chrono::hours kLongestPause{24 * 365 * 100};

}  // namespace

bool InterruptiblePause::Wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    const std::chrono::milliseconds bounded =
        std::min<std::chrono::milliseconds>(duration, kLongestPause);
    return !stopChanged.wait_for(lock, bounded, [this] { return stopped; });
}

void InterruptiblePause::Stop() {
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    stopChanged.notify_all();
}
