#pragma once

#include <chrono>
#include <cstdint>

#include "platform/tasking/Message.h"

// Ends a wait for a partner's answer after a stretch of silence, not after a total time: the
// wait runs out at its first limit from the start or, once the partner has given a sign (a
// byte of the answer), at the silence limit after its last sign, whichever comes later. So an
// answer that keeps coming, however slowly, is never cut, and one that stops is. A sign costs
// a reading of the clock; the timer, a thread timer of the calling thread's loop, is set again
// only when it runs, which it does at least every sixtieth of the silence limit (a second of a
// minute): the partner's taking of what was sent to it is a sign that only such a look sees, and
// the look dates it no later than it came.
class SilenceTimer {
public:
    explicit SilenceTimer(std::uint64_t timerId) : timerId(timerId) {}

    void Start(std::chrono::milliseconds firstLimit, std::chrono::milliseconds silenceLimit);
    void Stop();
    void NoteSign();
    void NoteSign(std::chrono::steady_clock::time_point at);
    bool IsTimer(const platform::Message& message) const;
    // On the timer's message: true when the wait has run out; otherwise the timer is set for
    // the rest. The partner's last taking of what was sent to it (see
    // IpSimpleConnectionSocket::LastTakingSign) is a sign.
    bool HasRunOut(std::chrono::steady_clock::time_point lastTaking);

private:
    void SetTimerFor(std::chrono::steady_clock::duration rest) const;

    const std::uint64_t timerId;
    std::chrono::milliseconds silence{0};
    std::chrono::milliseconds sampleInterval{1};
    std::chrono::steady_clock::time_point deadline;
};
