/*
 * Pauses on a condition variable, so that a stop request can cut it short.
 */
#include "system/ProcessPause.h"

void ProcessPause::Sleep(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    // The predicate absorbs spurious wake-ups and skips the wait after an earlier stop.
    wakeUp.wait_for(lock, duration, [this] { return stopped; });
}

void ProcessPause::StopBackgroundWork() {
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    wakeUp.notify_all();
}
