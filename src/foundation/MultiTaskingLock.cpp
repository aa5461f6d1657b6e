#include "foundation/MultiTaskingLock.h"

// An auto-reset event that starts signalled is a lock: one wait takes it, a set frees it.
MultiTaskingLock::MultiTaskingLock() : MultiTaskingEventHandle(false, true) {}

bool MultiTaskingLock::WaitForState(std::uint32_t milliseconds) {
    return Wait(milliseconds);
}

void MultiTaskingLock::SetState() {
    Signal();
}
