/*
 * Blocks one task on two stop events and the given change objects, then posts at most one
 * procedure call.
 */
#include "system/statements/EventLogWaiter.h"

#include "language/BackgroundEvents.h"

namespace {

// The two stop events come first.
constexpr size_t kStopEntries = 2;

}  // namespace

EventLogWaiter::EventLogWaiter(BackgroundEvents& events,
                               std::shared_ptr<platform::EventObject> stopEvent,
                               std::shared_ptr<platform::EventObject> doneEvent,
                               std::vector<Entry> entries)
    : events(events),
      stopEvent(std::move(stopEvent)),
      doneEvent(std::move(doneEvent)),
      entries(std::move(entries)) {}

void EventLogWaiter::RunTask() {
    std::vector<platform::WaitObject*> objects{stopEvent.get(), GetStopEventHandle()};
    for (const Entry& entry : entries) {
        objects.push_back(entry.change);
    }
    const int index = platform::WaitForMultiple(objects, platform::INFINITE);
    // Objects 0 and 1 are the stop events, so index 3 means entries[1]. The signed comparison
    // keeps a negative index from posting.
    if (index >= static_cast<int>(kStopEntries)) {
        events.PostEvent(entries[static_cast<size_t>(index) - kStopEntries].procedure, nullptr,
                         TextString(), 0);
    }
    // Must stay last: once StopWaiting sees it, the change objects may be destroyed.
    doneEvent->Set();
}
