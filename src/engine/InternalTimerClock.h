#pragma once

#include <cstdint>
#include <ctime>

// The internal timer's clock: whole seconds since 1970-01-01 00:00:00 UTC, the scale of the
// language's time values. Tests give the timer a clock they set.
class InternalTimerClock {
public:
    virtual ~InternalTimerClock() = default;
    virtual int64_t Now() const { return static_cast<int64_t>(std::time(nullptr)); }

    // The system's clock.
    static const InternalTimerClock& System() {
        static const InternalTimerClock system;
        return system;
    }
};
