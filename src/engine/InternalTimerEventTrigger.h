#pragma once

#include <cstdint>

#include "engine/InternalTimerEvent.h"
#include "foundation/ListItem.h"

// A due event waiting to be handed on, with the time of the tick that found it due.
class InternalTimerEventTrigger : public ListItem {
public:
    InternalTimerEventTrigger(InternalTimerEvent* event, int64_t made) : event(event), made(made) {}

    // Whether the trigger still leads to an activation at now: always when it waited at most
    // one second; after a longer wait never with SKIP, only within the LATE limit when one is
    // given, and otherwise always.
    bool ShouldTriggerBeUsedNow(int64_t now) const;

    InternalTimerEvent* const event;
    const int64_t made;
};
