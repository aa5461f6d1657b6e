#pragma once

#include <memory>

#include "foundation/ListItem.h"
#include "platform/tasking/WaitObject.h"

// A first-in, first-out queue of work items shared between threads. The queue owns an item from
// Put until Take hands it out; Clear and the destructor delete the items still queued.
//
// Take waits without holding the lock and can be released without an item by Wake. The state is
// shared with every Take in progress, so destroying the queue while a thread waits in Take
// releases that thread with null instead of leaving it on freed memory.
class MultiTaskingQueue {
public:
    MultiTaskingQueue();
    ~MultiTaskingQueue();
    MultiTaskingQueue(const MultiTaskingQueue&) = delete;
    MultiTaskingQueue& operator=(const MultiTaskingQueue&) = delete;

    void Put(std::unique_ptr<ListItem> item);
    // The oldest item; waits while the queue is empty. Null after a Wake.
    std::unique_ptr<ListItem> Take();
    bool IsEmpty();
    // True while items are queued; may also report a Wake.
    bool HasItems();
    // Signalled while items are queued, for waits on several objects; valid while the queue lives.
    platform::WaitObject* GetItemEventHandle();
    void Clear();
    // Releases a blocked Take with null, or the next Take that finds the queue empty.
    void Wake();

private:
    struct State;
    std::shared_ptr<State> state;
};
