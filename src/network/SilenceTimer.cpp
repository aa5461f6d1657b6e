/*
 * Holds the deadline of a wait on the steady clock and looks at it with a thread timer. Start sets
 * both, NoteSign only moves the deadline, and HasRunOut, called on the timer's message, stops the
 * timer or sets it for the next look.
 */
#include "network/SilenceTimer.h"

#include <algorithm>
#include <limits>

#include "platform/tasking/MessageLoop.h"

void SilenceTimer::Start(std::chrono::milliseconds firstLimit,
                         std::chrono::milliseconds silenceLimit) {
    constexpr int kSamplesPerLimit = 60;
    silence = silenceLimit;
    // A limit below 60 milliseconds would divide to 0, so the interval is at least 1.
    sampleInterval = std::max(silenceLimit / kSamplesPerLimit, std::chrono::milliseconds(1));
    deadline = std::chrono::steady_clock::now() + firstLimit;
    SetTimerFor(std::min(firstLimit, sampleInterval));
}

void SilenceTimer::Stop() {
    platform::MessageLoop::Current().KillTimer(0, timerId);
}

void SilenceTimer::NoteSign() {
    NoteSign(std::chrono::steady_clock::now());
}

void SilenceTimer::NoteSign(std::chrono::steady_clock::time_point at) {
    // A sign never brings the deadline forward: one early in a long first limit changes nothing.
    deadline = std::max(deadline, at + silence);
}

bool SilenceTimer::IsTimer(const platform::Message& message) const {
    return message.message == platform::WM_TIMER && message.window == 0 &&
           message.wParam == timerId;
}

bool SilenceTimer::HasRunOut(std::chrono::steady_clock::time_point lastTaking) {
    NoteSign(lastTaking);
    const auto rest = deadline - std::chrono::steady_clock::now();
    if (rest <= std::chrono::steady_clock::duration::zero()) {
        Stop();
        return true;
    }
    SetTimerFor(std::min<std::chrono::steady_clock::duration>(rest, sampleInterval));
    return false;
}

// A timer runs at most some 49 days; a longer wait is set again when it runs.
void SilenceTimer::SetTimerFor(std::chrono::steady_clock::duration rest) const {
    // Rounded up, so that a rest of 0.4 milliseconds gives 1 and not 0.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(rest).count();
    platform::MessageLoop::Current().SetTimer(
        0, timerId,
        static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(milliseconds, 1, std::numeric_limits<std::uint32_t>::max())));
}
