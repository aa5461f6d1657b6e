#pragma once

#include <cstdint>

#include "foundation/MultiTaskingEventHandle.h"
#include "platform/tasking/WaitObject.h"

// An auto-reset event: the one wait it releases (TestState included) clears it. It starts
// clear; destroying it signals it, which releases a waiter.
class MultiTaskingAutoEvent : public MultiTaskingEventHandle {
public:
    MultiTaskingAutoEvent();

    // True when the event was signalled within the time (INFINITE: no limit).
    bool WaitForState(std::uint32_t milliseconds);
    void SetState();
    void ResetState();
    // A wait of 0 ms.
    bool TestState();
    // For waits on several objects (platform::WaitForMultiple); valid while the event lives.
    platform::WaitObject* GetHandle() const;
};
