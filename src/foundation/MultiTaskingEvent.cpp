/*
 * Forwards to the base wrapper; as the event is manual-reset, neither a wait nor a test uses up
 * the signal, so one SetState serves several waiters.
 */
#include "foundation/MultiTaskingEvent.h"

MultiTaskingEvent::MultiTaskingEvent() : MultiTaskingEventHandle(true, false) {}

bool MultiTaskingEvent::WaitForState(std::uint32_t milliseconds) {
    return Wait(milliseconds);
}

void MultiTaskingEvent::SetState() {
    Signal();
}

void MultiTaskingEvent::ResetState() {
    Clear();
}

bool MultiTaskingEvent::TestState() {
    return Wait(0);
}

platform::WaitObject* MultiTaskingEvent::GetHandle() const {
    return Object();
}
