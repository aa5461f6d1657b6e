/*
 * Gives the inherited event handle's operations state-style names; it adds no state, so every call
 * acts directly on the base class's event.
 */
#include "foundation/MultiTaskingAutoEvent.h"

MultiTaskingAutoEvent::MultiTaskingAutoEvent() : MultiTaskingEventHandle(false, false) {}

bool MultiTaskingAutoEvent::WaitForState(std::uint32_t milliseconds) {
    return Wait(milliseconds);
}

void MultiTaskingAutoEvent::SetState() {
    Signal();
}

void MultiTaskingAutoEvent::ResetState() {
    Clear();
}

bool MultiTaskingAutoEvent::TestState() {
    return Wait(0);
}

platform::WaitObject* MultiTaskingAutoEvent::GetHandle() const {
    return Object();
}
