#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MultiTaskingEvent.h"
#include "foundation/MultiTaskingQueue.h"
#include "foundation/MultiTaskingTask.h"
#include "platform/tasking/WaitObject.h"

// A task whose thread runs one body, RunTask, and ends when the body returns. The body decides
// how it waits: for its item queue, for its stop request, for thread messages.
class MultiTaskingWorkTask : public MultiTaskingTask {
public:
    MultiTaskingWorkTask() = default;
    ~MultiTaskingWorkTask() override;

    virtual void RunTask() = 0;

    // Wait until the task has started, then post to its thread or put the item into its queue.
    // False when the task ended without starting or its thread has no queue any more; the item
    // is then deleted.
    bool PostThreadMessage(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam);
    bool PostItem(std::unique_ptr<ListItem> item);
    // On the task's thread: the next item, waiting while there is none; null once the task is
    // asked to stop, so that a body that waits only for its items ends when it is removed.
    std::unique_ptr<ListItem> TakeItem();
    bool HasItems();
    // For the body's waits on several objects; valid while the task lives.
    platform::WaitObject* GetItemEventHandle();
    platform::WaitObject* GetStopEventHandle();
    bool IsStopRequested();

protected:
    // The thread's part: marks the task started, runs the body, then leaves the registry.
    void InternalRunTask();

private:
    friend class MultiTaskingBase;

    // The registry's stop request: sets the stop and releases a TakeItem that waits.
    void RequestStop();

    MultiTaskingEvent stopRequested;
    MultiTaskingQueue items;
};
