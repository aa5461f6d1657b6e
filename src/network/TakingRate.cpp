#include "network/TakingRate.h"

#include <algorithm>

void TakingRate::Start(Clock::time_point at, std::uint64_t taken, std::uint64_t offered,
                       Clock::time_point askedAt) {
    started = true;
    start = at;
    latest = at;
    asked = std::min(askedAt, at);
    startTaken = taken;
    latestTaken = taken;
    window = offered;
}

void TakingRate::Note(Clock::time_point at, std::uint64_t taken) {
    latest = std::max(latest, at);
    latestTaken = std::max(latestTaken, taken);
}

TakingRate::Verdict TakingRate::Judge(const Rule& rule) const {
    if (!started) {
        return Verdict::kKeepsUp;
    }
    const auto sinceStart = latest - start;
    if (latest - asked >= rule.firstStretch && sinceStart >= rule.settle &&
        Taken() <= HeldBySystem(rule)) {
        return Verdict::kReadsNothing;
    }
    if (sinceStart < rule.firstStretch) {
        return Verdict::kKeepsUp;
    }
    const double owed =
        static_cast<double>(rule.leastRate) * std::chrono::duration<double>(sinceStart).count();
    return static_cast<double>(Taken() + rule.windowStep) < owed ? Verdict::kTooSlow
                                                                 : Verdict::kKeepsUp;
}

double TakingRate::AverageRate() const {
    const double seconds = std::chrono::duration<double>(latest - start).count();
    return seconds > 0 ? static_cast<double>(Taken()) / seconds : 0;
}

// A system widens the room it offers while bytes come in, up to about twice what it offered
// at first; a window near its greatest grows by less than a step.
std::uint64_t TakingRate::HeldBySystem(const Rule& rule) const {
    return std::min(2 * window, window + rule.windowStep);
}
