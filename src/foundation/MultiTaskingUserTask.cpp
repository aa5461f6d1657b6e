/*
 * Runs a task as a message loop on its own thread and feeds it work items through a queue.
 * PostItem puts the item into the queue and posts WM_USER as a nudge; the loop answers by draining
 * the queue into ProcessItem. Other messages pass the filter, then HandleMessage, then the
 * dispatch to a window. InternalRunTask sets the order: start hook, start mark, loop, end hook,
 * leaving the registry.
 */
#include "foundation/MultiTaskingUserTask.h"

#include "foundation/DebugTracer.h"
#include "platform/tasking/CWinThread.h"
#include "platform/tasking/MessageLoop.h"

namespace {

// The window class library's idle message, which the loop drops.
constexpr std::uint32_t kIdleMessage = 0x036A;

}  // namespace

// Refers to the runtime class of CWinThread, although the C++ base class is MultiTaskingTask.
const platform::RuntimeClass MultiTaskingUserTask::kRuntimeClass{
    "MultiTaskingUserTask", &platform::CWinThread::kRuntimeClass};

MultiTaskingUserTask::~MultiTaskingUserTask() {
    FRELK_TRACE(DebugTracer::kTaskLibrary, "MultiTaskingUserTask",
                "~MultiTaskingUserTask() - Start %p", static_cast<void*>(this));
}

const platform::RuntimeClass* MultiTaskingUserTask::GetRuntimeClass() const {
    return &kRuntimeClass;
}

bool MultiTaskingUserTask::FilterMessage(const platform::Message&) {
    return true;
}

void MultiTaskingUserTask::ProcessItem(ListItem*) {}

bool MultiTaskingUserTask::HandleMessage(const platform::Message&) {
    return false;
}

bool MultiTaskingUserTask::StartTask() {
    return true;
}

void MultiTaskingUserTask::EndTask() {}

bool MultiTaskingUserTask::WaitUntilStarted() {
    return WaitForStart();
}

bool MultiTaskingUserTask::PostItem(std::unique_ptr<ListItem> item) {
    if (!WaitForStart()) {
        return false;
    }
    // The item goes in before the message, so the loop cannot be nudged ahead of it. If the post
    // fails, the item stays queued and is deleted with the queue.
    items.Put(std::move(item));
    return PostThreadMessage(platform::WM_USER, 0, 0);
}

bool MultiTaskingUserTask::PostThreadMessage(std::uint32_t message, std::uint64_t wParam,
                                             std::int64_t lParam) {
    return platform::MessageLoop::PostThreadMessage(GetThreadId(), message, wParam, lParam);
}

bool MultiTaskingUserTask::PostCommand(std::uint64_t wParam, std::int64_t lParam) {
    return PostThreadMessage(platform::WM_COMMAND, wParam, lParam);
}

std::unique_ptr<ListItem> MultiTaskingUserTask::TakeItem() {
    return items.Take();
}

bool MultiTaskingUserTask::HasItems() {
    return items.HasItems();
}

void MultiTaskingUserTask::InternalRunTask() {
    FRELK_TRACE(DebugTracer::kTaskLibrary, "MultiTaskingUserTask", "InternalRunTask() - Start %p",
                static_cast<void*>(this));
    if (StartTask()) {
        // Marked only after the hook has succeeded, so PostItem and WaitUntilStarted block until
        // then; called from within StartTask, they would wait for their own thread. After a failed
        // start, waiters are released by the close in the base destructor.
        MarkStarted();
        RunMessageLoop();
        EndTask();
    }
    FRELK_TRACE(DebugTracer::kTaskLibrary, "MultiTaskingUserTask", "InternalRunTask() - End %p",
                static_cast<void*>(this));
    LeaveRegistry(false);
}

void MultiTaskingUserTask::RunMessageLoop() {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    platform::Message message;
    for (;;) {
        int got = loop.GetMessage(message);
        // A failed wait delivers no message for the filter to see.
        if (got < 0) {
            return;
        }
        // The filter comes before the test for WM_QUIT (got == 0), so a filter that returns false
        // for WM_QUIT keeps the loop running.
        if (!FilterMessage(message)) {
            continue;
        }
        if (got == 0) {
            return;
        }
        // Only WM_USER with wParam 0 is the nudge; WM_USER with another wParam goes to
        // HandleMessage like the rest.
        if (message.message == platform::WM_USER && message.wParam == 0) {
            ProcessQueuedItems();
        } else if (message.message != kIdleMessage && !HandleMessage(message)) {
            loop.DispatchMessage(message);
        }
    }
}

void MultiTaskingUserTask::ProcessQueuedItems() {
    // One nudge drains everything: after three quick PostItem calls the first message may process
    // all three items, and the other two find the queue empty. The test comes first because Take
    // would block the loop on an empty queue.
    while (!items.IsEmpty()) {
        std::unique_ptr<ListItem> item = items.Take();
        if (!item) {
            return;
        }
        ProcessItem(item.get());
    }
}
