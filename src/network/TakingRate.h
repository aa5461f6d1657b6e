#pragma once

#include <chrono>
#include <cstdint>

// How a partner takes a reply sent to it, judged from the reply's start: the bytes it has
// acknowledged since then (its owner looks at the count now and then; a count that only grows)
// against the time since then. An average over the whole reply, so that a partner that takes
// a rate on average is never judged below it, however its system's window opens in steps and
// in whatever blocks its reader takes the bytes.
//
// A partner fails in one of two ways:
// - It reads nothing: a second after it asked, and a moment after its reply began, it has
//   acknowledged no more than its system takes without a reader (the room its system offered
//   as the reply began, which it widens while bytes come in, up to twice that). A client that
//   waits for its answer and reads takes more at once.
// - It takes too slowly: once its reply has gone on for a second, it has acknowledged less
//   than the rate over the time since the reply began, less one window step, the bytes its
//   system may hold back before it tells that its reader took them.
class TakingRate {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kFirstStretch{1000};
    static constexpr std::chrono::milliseconds kSettle{100};
    static constexpr std::uint64_t kWindowStep = 64 * 1024;

    struct Rule {
        // The least a partner must take, in bytes a second.
        std::int64_t leastRate = 0;
        // How long a partner is given before it is judged: since it asked, to show that it
        // reads, and since its reply began, to show its rate.
        std::chrono::milliseconds firstStretch = kFirstStretch;
        // How long after its reply began a partner that reads has shown it.
        std::chrono::milliseconds settle = kSettle;
        std::uint64_t windowStep = kWindowStep;
    };

    enum class Verdict { kKeepsUp, kReadsNothing, kTooSlow };

    // The reply begins: the partner had acknowledged the bytes taken so far, its system offered
    // room for window bytes (0: unknown), and the partner has waited for an answer since it
    // asked.
    void Start(Clock::time_point at, std::uint64_t taken, std::uint64_t window,
               Clock::time_point asked);
    void Note(Clock::time_point at, std::uint64_t taken);
    bool IsStarted() const { return started; }
    // At the latest look; a partner not started keeps up.
    Verdict Judge(const Rule& rule) const;
    // Since the start, at the latest look.
    std::uint64_t Taken() const { return latestTaken - startTaken; }
    double AverageRate() const;

private:
    std::uint64_t HeldBySystem(const Rule& rule) const;

    bool started = false;
    Clock::time_point start;
    Clock::time_point asked;
    Clock::time_point latest;
    std::uint64_t startTaken = 0;
    std::uint64_t latestTaken = 0;
    std::uint64_t window = 0;
};
