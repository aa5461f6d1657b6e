#include "network/TakingRate.h"

void TakingRate::Start(Clock::time_point at, std::uint64_t taken) {
    marks = 0;
    newest = 0;
    Note(at, taken);
}

void TakingRate::Note(Clock::time_point at, std::uint64_t taken) {
    latest = Look{at, taken};
    if (marks == 0) {
        kept[0] = latest;
        marks = 1;
        newest = 0;
        return;
    }
    if (at - kept[newest].at < span / (kMarks - 1)) {
        return;
    }
    newest = (newest + 1) % kMarks;
    kept[newest] = latest;
    if (marks < kMarks) {
        ++marks;
    }
}

bool TakingRate::IsBelow(std::int64_t bytesPerSecond, std::chrono::milliseconds shortest) const {
    if (marks == 0) {
        return false;
    }
    const auto stretch = latest.at - Oldest().at;
    if (stretch < shortest) {
        return false;
    }
    const double seconds = std::chrono::duration<double>(stretch).count();
    return static_cast<double>(TakenOverStretch()) < static_cast<double>(bytesPerSecond) * seconds;
}

std::uint64_t TakingRate::TakenOverStretch() const {
    if (marks == 0 || latest.taken < Oldest().taken) {
        return 0;
    }
    return latest.taken - Oldest().taken;
}

const TakingRate::Look& TakingRate::Oldest() const {
    return kept[(newest + kMarks + 1 - marks) % kMarks];
}
