/*
 * Gathers SET entries in a list that is created on the first Add.
 */
#include "engine/TimerSetLists.h"

#include <utility>

#include "engine/TimerSetEntry.h"

void TimerSetLists::Add(std::unique_ptr<TimerSetEntry> entry) {
    if (pending == nullptr) {
        pending = std::make_shared<LinkedList>();
    }
    pending->AddTail(std::move(entry));
}

std::shared_ptr<const LinkedList> TimerSetLists::Take() {
    // Leaves pending null, so a later Add starts a new list and cannot alter the one taken.
    return std::exchange(pending, nullptr);
}
