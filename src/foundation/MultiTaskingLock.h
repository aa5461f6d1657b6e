#pragma once

#include <cstdint>

#include "foundation/MultiTaskingEventHandle.h"

// A lock that excludes every other holder between WaitForState and SetState. It is not
// re-entrant, and any thread may release it.
class MultiTaskingLock : public MultiTaskingEventHandle {
public:
    MultiTaskingLock();

    // Takes the lock; false when it was not free within the time (INFINITE: no limit).
    bool WaitForState(std::uint32_t milliseconds);
    void SetState();
};
