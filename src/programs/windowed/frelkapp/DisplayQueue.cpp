/*
 * Passes records between threads under a mutex, waking the receiver only when the queue turns from
 * empty to filled.
 */
#include "programs/windowed/frelkapp/DisplayQueue.h"

#include <algorithm>

void DisplayQueue::SetWaker(std::function<void()> wakeView) {
    std::lock_guard lock(mutex);
    waker = std::move(wakeView);
}

void DisplayQueue::Post(int32_t kind, int32_t messageType, std::string text) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex);
        if (records.size() >= kMaxRecords) {
            DropOldestLogLine();
        }
        // A view that has not yet emptied the queue is woken already.
        if (records.empty()) {
            wake = waker;
        }
        records.push_back(DisplayMessage{kind, messageType, std::move(text)});
    }
    // The copied waker runs after the lock is released, so it may call TakeAll itself without a
    // deadlock.
    if (wake) {
        wake();
    }
}

std::deque<DisplayMessage> DisplayQueue::TakeAll() {
    std::deque<DisplayMessage> taken;
    std::lock_guard lock(mutex);
    taken.swap(records);
    return taken;
}

// The caller must hold the lock. If no log line is waiting, nothing is removed and the queue grows
// past its limit.
void DisplayQueue::DropOldestLogLine() {
    const auto line = std::find_if(records.begin(), records.end(), [](const DisplayMessage& m) {
        return m.kind == DisplayMessage::kLogLine;
    });
    if (line != records.end()) {
        records.erase(line);
    }
}
