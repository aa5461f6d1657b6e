/*
 * Runs a single body on the task's thread and gives it an item queue and a stop request to wait
 * on. Posting from other threads first waits for the start mark, which InternalRunTask sets before
 * it calls RunTask. The stop is an event that stays set, so the body can test it repeatedly or
 * wait on it together with the item event.
 */
#include "foundation/MultiTaskingWorkTask.h"

#include "foundation/DebugTracer.h"
#include "platform/tasking/MessageLoop.h"

MultiTaskingWorkTask::~MultiTaskingWorkTask() {
    FRELK_TRACE(DebugTracer::kTaskLibrary, "MultiTaskingWorkTask",
                "~MultiTaskingWorkTask() - Start %p", static_cast<void*>(this));
}

bool MultiTaskingWorkTask::PostThreadMessage(std::uint32_t message, std::uint64_t wParam,
                                             std::int64_t lParam) {
    return WaitForStart() &&
           platform::MessageLoop::PostThreadMessage(GetThreadId(), message, wParam, lParam);
}

bool MultiTaskingWorkTask::PostItem(std::unique_ptr<ListItem> item) {
    if (!WaitForStart()) {
        return false;
    }
    items.Put(std::move(item));
    return true;
}

std::unique_ptr<ListItem> MultiTaskingWorkTask::TakeItem() {
    // Once the stop is set, items still in the queue are no longer handed out; they are deleted
    // with the queue.
    if (IsStopRequested()) {
        return nullptr;
    }
    return items.Take();
}

// The stop is set before the wake: a TakeItem that the wake does not release (one that begins
// later, or took an item meanwhile) sees the stop first.
void MultiTaskingWorkTask::RequestStop() {
    stopRequested.SetState();
    items.Wake();
}

bool MultiTaskingWorkTask::HasItems() {
    return items.HasItems();
}

platform::WaitObject* MultiTaskingWorkTask::GetItemEventHandle() {
    return items.GetItemEventHandle();
}

platform::WaitObject* MultiTaskingWorkTask::GetStopEventHandle() {
    return stopRequested.GetHandle();
}

bool MultiTaskingWorkTask::IsStopRequested() {
    return stopRequested.TestState();
}

void MultiTaskingWorkTask::InternalRunTask() {
    // Comes before the body, so that the body can post to its own task without blocking on the
    // start.
    MarkStarted();
    FRELK_TRACE(DebugTracer::kTaskLibrary, "MultiTaskingWorkTask", "InternalRunTask() - Start %p",
                static_cast<void*>(this));
    RunTask();
    FRELK_TRACE(DebugTracer::kTaskLibrary, "MultiTaskingWorkTask", "InternalRunTask() - End %p",
                static_cast<void*>(this));
    // The owners are notified while the task is still registered, unlike a user task, which passes
    // false.
    LeaveRegistry(true);
}
