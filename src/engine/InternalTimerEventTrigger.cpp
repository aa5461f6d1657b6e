/*
 * Decides whether a trigger that waited is still used: made at 100 with LATE 5 and no SKIP, it is
 * used up to 105.
 */
#include "engine/InternalTimerEventTrigger.h"

#include "foundation/DebugTracer.h"

bool InternalTimerEventTrigger::ShouldTriggerBeUsedNow(int64_t now) const {
    FRELK_TRACE(DebugTracer::kTimers, "InternalTimerEventTrigger",
                "ShouldTriggerBeUsedNow(%ld) - start", static_cast<long>(now));
    if (made + 1 >= now) {
        return true;
    }
    if (event->IsSkip()) {
        return false;
    }
    return event->GetLate() <= 0 || now - made <= event->GetLate();
}
