/*
 * Guards a linked list with an auto-reset event used as a lock, and lets Take sleep on the
 * manual-reset event notEmpty while the list is empty. Put adds an item and signals; Take clears
 * the signal along with the last item. Wake signals the same event without an item and leaves a
 * flag that tells the two cases apart.
 */
#include "foundation/MultiTaskingQueue.h"

#include "foundation/LinkedList.h"
#include "foundation/MultiTaskingEvent.h"
#include "foundation/MultiTaskingLock.h"

using platform::INFINITE;

struct MultiTaskingQueue::State {
    LinkedList items;
    // Signalled while items are queued, and by Wake.
    MultiTaskingEvent notEmpty;
    // Set by Wake to release a blocked Take without an item.
    MultiTaskingEvent wake;
    MultiTaskingLock lock;
    // Set when the queue object is destroyed; a Take still inside returns null.
    bool closed = false;
};

MultiTaskingQueue::MultiTaskingQueue() : state(std::make_shared<State>()) {}

MultiTaskingQueue::~MultiTaskingQueue() {
    state->lock.WaitForState(INFINITE);
    // Set before the signals below, so that a Take they release finds the queue closed instead of
    // going back to sleep.
    state->closed = true;
    state->items.Clear();
    state->lock.SetState();
    state->wake.SetState();
    state->notEmpty.SetState();
}

void MultiTaskingQueue::Put(std::unique_ptr<ListItem> item) {
    state->lock.WaitForState(INFINITE);
    state->items.AddTail(std::move(item));
    // Signalled under the lock, as the reset in Take is: a reset therefore cannot wipe out the
    // signal of an item added in between.
    state->notEmpty.SetState();
    state->lock.SetState();
}

std::unique_ptr<ListItem> MultiTaskingQueue::Take() {
    std::shared_ptr<State> held = state;
    held->lock.WaitForState(INFINITE);
    while (held->items.IsEmpty() && !held->closed) {
        // The lock is free during the wait; otherwise Put could not get in to end it.
        held->lock.SetState();
        held->notEmpty.WaitForState(INFINITE);
        held->lock.WaitForState(INFINITE);
        if (held->wake.TestState()) {
            held->wake.ResetState();
            // Leaves the loop rather than the method: if a Put came together with the wake, its
            // item is still handed out below.
            break;
        }
    }
    std::unique_ptr<ListItem> item = held->items.RemoveHead();
    if (held->items.IsEmpty()) {
        held->notEmpty.ResetState();
    }
    held->lock.SetState();
    return item;
}

bool MultiTaskingQueue::IsEmpty() {
    state->lock.WaitForState(INFINITE);
    bool empty = state->items.IsEmpty();
    state->lock.SetState();
    return empty;
}

bool MultiTaskingQueue::HasItems() {
    return state->notEmpty.TestState();
}

platform::WaitObject* MultiTaskingQueue::GetItemEventHandle() {
    return state->notEmpty.GetHandle();
}

void MultiTaskingQueue::Clear() {
    state->lock.WaitForState(INFINITE);
    state->wake.ResetState();
    state->notEmpty.ResetState();
    state->items.Clear();
    state->lock.SetState();
}

void MultiTaskingQueue::Wake() {
    // The flag goes first, so that a Take released by notEmpty already finds it.
    state->wake.SetState();
    state->notEmpty.SetState();
}
