/*
 * Compares the bytes a partner has acknowledged since its reply began with what a least rate asks
 * for by then.
 */
#include "network/TakingRate.h"

#include <algorithm>

void TakingRate::Start(Clock::time_point at, std::uint64_t taken) {
    started = true;
    start = at;
    latest = at;
    startTaken = taken;
    latestTaken = taken;
    largestWindow = 0;
}

void TakingRate::Note(Clock::time_point at, std::uint64_t taken, std::uint64_t window) {
    latest = std::max(latest, at);
    latestTaken = std::max(latestTaken, taken);
    largestWindow = std::max(largestWindow, window);
}

bool TakingRate::IsTooSlow(const Rule& rule) const {
    if (!started) {
        return false;
    }
    // At 1000 bytes a second, 100 seconds owe 100000 bytes; with 65536 held, 34464 acknowledged
    // bytes are enough.
    const double owed =
        static_cast<double>(rule.leastRate) * std::chrono::duration<double>(latest - start).count();
    const std::uint64_t held = std::max(largestWindow, rule.windowStep);
    return static_cast<double>(Taken() + held) < owed;
}
