#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

// How much a partner has taken of what was sent to it over the last few seconds, from the
// counts of bytes it had acknowledged (a count that only grows) at the moments its owner looked.
// A look is kept as a mark once a fifth of the span has passed since the last mark, so the
// marks reach back one span and a little more; the latest look is always the other end.
class TakingRate {
public:
    // The longest stretch judged, so that a partner that took much long ago and stopped is not
    // carried by it.
    static constexpr std::chrono::milliseconds kSpan{5000};

    using Clock = std::chrono::steady_clock;

    explicit TakingRate(std::chrono::milliseconds span = kSpan) : span(span) {}

    // Forgets the earlier looks: the stretch judged begins here.
    void Start(Clock::time_point at, std::uint64_t taken);
    void Note(Clock::time_point at, std::uint64_t taken);
    bool IsStarted() const { return marks != 0; }
    // Whether the partner took less than the rate over the stretch looked at, once it covers at
    // least the shortest stretch; false while it is shorter.
    bool IsBelow(std::int64_t bytesPerSecond, std::chrono::milliseconds shortest) const;
    // The bytes taken over the stretch looked at.
    std::uint64_t TakenOverStretch() const;

private:
    static constexpr std::size_t kMarks = 6;

    struct Look {
        Clock::time_point at;
        std::uint64_t taken = 0;
    };

    const Look& Oldest() const;

    std::chrono::milliseconds span;
    // A ring of the marks, the newest at newest.
    std::array<Look, kMarks> kept{};
    std::size_t marks = 0;
    std::size_t newest = 0;
    Look latest;
};
