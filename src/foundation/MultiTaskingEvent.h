#pragma once

#include <cstdint>

#include "foundation/MultiTaskingEventHandle.h"
#include "platform/tasking/WaitObject.h"

// A manual-reset event: it stays signalled until ResetState. It starts clear; destroying it
// signals it, which releases every waiter.
class MultiTaskingEvent : public MultiTaskingEventHandle {
public:
    MultiTaskingEvent();

    // True when the event was signalled within the time (INFINITE: no limit).
    bool WaitForState(std::uint32_t milliseconds);
    void SetState();
    void ResetState();
    // A wait of 0 ms.
    bool TestState();
    // For waits on several objects (platform::WaitForMultiple); valid while the event lives.
    platform::WaitObject* GetHandle() const;
};
