/*
 * Keeps two one-way flags under one mutex and wakes all waiters at each change; since neither flag
 * is cleared again, a wait that begins after the event returns at once.
 */
#include "foundation/MultiTaskingCompletion.h"

void MultiTaskingCompletion::MarkStarted() {
    std::lock_guard lock(mutex);
    started = true;
    changed.notify_all();
}

void MultiTaskingCompletion::MarkClosed() {
    std::lock_guard lock(mutex);
    closed = true;
    changed.notify_all();
}

bool MultiTaskingCompletion::IsClosed() {
    std::lock_guard lock(mutex);
    return closed;
}

bool MultiTaskingCompletion::WaitUntilStartedOrClosed() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return started || closed; });
    // True also for a task that started and has closed since.
    return started;
}

void MultiTaskingCompletion::WaitUntilClosed() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return closed; });
}
