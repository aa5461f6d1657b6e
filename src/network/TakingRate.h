#pragma once

#include <chrono>
#include <cstdint>

// How a partner takes a reply sent to it, judged from the reply's start: the bytes it has
// acknowledged since then (its owner looks at the count now and then; a count that only grows)
// against the time since then. An average over the whole reply, so that a partner that takes
// a rate on average is never judged below it, however its system's window opens in steps and
// in whatever blocks its reader takes the bytes.
//
// A partner that reads r bytes a second behind a receive window of W bytes cannot be told from
// one that reads nothing before about W / r seconds: until then both have acknowledged W. So
// there is one rule, and no faster verdict: a partner is too slow only when what it has
// acknowledged since its reply began, plus what its system can hold (the largest window it has
// offered since then, at least one window step), is below the rate times the reply's age. One
// that reads nothing is so judged once the rate has caught up with what its system took.
class TakingRate {
public:
    using Clock = std::chrono::steady_clock;

    // A receiving system reopens its window in steps, and a reader takes blocks: the least
    // that a partner's system is taken to hold.
    static constexpr std::uint64_t kWindowStep = 64 * 1024;

    struct Rule {
        // The least a partner must take, in bytes a second.
        std::int64_t leastRate = 0;
        std::uint64_t windowStep = kWindowStep;
    };

    // The reply begins: the partner had acknowledged the bytes taken so far.
    void Start(Clock::time_point at, std::uint64_t taken);
    // A look: the bytes acknowledged so far, and the room the partner's system offers now (its
    // window; 0 when unknown).
    void Note(Clock::time_point at, std::uint64_t taken, std::uint64_t window);
    bool IsStarted() const { return started; }
    // At the latest look; a partner not started keeps up.
    bool IsTooSlow(const Rule& rule) const;
    // Since the start, at the latest look.
    std::uint64_t Taken() const { return latestTaken - startTaken; }

private:
    bool started = false;
    Clock::time_point start;
    Clock::time_point latest;
    std::uint64_t startTaken = 0;
    std::uint64_t latestTaken = 0;
    std::uint64_t largestWindow = 0;
};
