/*
 * Holds what a task's thread and its users share, and carries the end of the task to those who
 * wait for it. The accessors take taskLock just long enough to copy or store a value; the lock is
 * not re-entrant, so none of them may be called with it held. Waiting threads rely on the
 * completion object, while owners are told by messages that go out when the task leaves the
 * registry.
 */
#include "foundation/MultiTaskingTask.h"

#include "foundation/MultiTaskingBase.h"
#include "foundation/MultiTaskingUserTask.h"
#include "platform/tasking/CWinThread.h"
#include "platform/tasking/MessageLoop.h"

using platform::INFINITE;

namespace {

// The receiver may read the message after the task has been deleted, so the number serves to
// identify the task and must not be relied on as a live pointer.
std::int64_t AddressOf(const MultiTaskingTask* task) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(task));
}

}  // namespace

MultiTaskingTask::MultiTaskingTask() : completion(std::make_shared<MultiTaskingCompletion>()) {}

MultiTaskingTask::~MultiTaskingTask() {
    // Last of the task's own destruction: a waiter released here finds the task gone.
    completion->MarkClosed();
}

int32_t MultiTaskingTask::GetResult() {
    taskLock.WaitForState(INFINITE);
    int32_t value = result;
    taskLock.SetState();
    return value;
}

void MultiTaskingTask::SetResult(int32_t value) {
    taskLock.WaitForState(INFINITE);
    result = value;
    taskLock.SetState();
}

int32_t MultiTaskingTask::GetStatus() {
    taskLock.WaitForState(INFINITE);
    int32_t value = status;
    taskLock.SetState();
    return value;
}

void MultiTaskingTask::SetStatus(int32_t value) {
    taskLock.WaitForState(INFINITE);
    status = value;
    taskLock.SetState();
}

void MultiTaskingTask::SetOwnerWindow(platform::WindowHandle window, int32_t command) {
    taskLock.WaitForState(INFINITE);
    ownerWindow = window;
    windowCommand = command;
    taskLock.SetState();
}

void MultiTaskingTask::SetOwnerThread(const platform::CWinThread* thread, int32_t command) {
    if (thread == nullptr) {
        return;
    }
    taskLock.WaitForState(INFINITE);
    ownerThreadId = thread->GetThreadId();
    threadCommand = command;
    taskLock.SetState();
}

void MultiTaskingTask::SetOwnerTask(const MultiTaskingUserTask* task, int32_t command) {
    taskLock.WaitForState(INFINITE);
    // Shares its fields with SetOwnerThread, so the later of the two calls wins. The id is copied
    // now: a task whose thread id is still 0 leaves no thread to notify.
    ownerThreadId = task->GetThreadId();
    threadCommand = command;
    taskLock.SetState();
}

void MultiTaskingTask::PostEvent(std::unique_ptr<ListItem> item, platform::WindowHandle window,
                                 int32_t command) {
    // Queued before the message is posted, so that a window that reacts to the message finds the
    // item already there.
    MultiTaskingBase::PutEvent(std::move(item));
    if (window != 0) {
        platform::MessageLoop::PostMessage(window, platform::WM_COMMAND,
                                           static_cast<std::uint64_t>(command), AddressOf(this));
    }
}

MultiTaskingBase* MultiTaskingTask::GetBase() {
    return MultiTaskingBase::GetInstance();
}

bool MultiTaskingTask::WaitForStart() {
    // The task may be deleted during the wait; the local pointer keeps the completion alive, and
    // no member is touched afterwards.
    std::shared_ptr<MultiTaskingCompletion> held = completion;
    return held->WaitUntilStartedOrClosed();
}

void MultiTaskingTask::LeaveRegistry(bool notifyWhileRegistered) {
    // Existing is used here and may give null; the notification is then posted directly, as there
    // is no list to leave.
    MultiTaskingBase* base = MultiTaskingBase::Existing();
    if (base != nullptr) {
        base->TaskEnded(this, notifyWhileRegistered);
    } else {
        PostEndNotification();
    }
}

void MultiTaskingTask::PostEndNotification() {
    taskLock.WaitForState(INFINITE);
    platform::WindowHandle window = ownerWindow;
    // The cast extends the sign: a command of -1 arrives as a parameter with all 64 bits set.
    std::uint64_t windowParameter = static_cast<std::uint64_t>(windowCommand);
    platform::ThreadId thread = ownerThreadId;
    std::uint64_t threadParameter = static_cast<std::uint64_t>(threadCommand);
    // The values are copied so that the lock is not held while posting. Window and thread are
    // independent: either, both or neither may be told.
    taskLock.SetState();
    if (window != 0) {
        platform::MessageLoop::PostMessage(window, platform::WM_COMMAND, windowParameter,
                                           AddressOf(this));
    }
    if (thread != 0) {
        platform::MessageLoop::PostThreadMessage(thread, platform::WM_COMMAND, threadParameter,
                                                 AddressOf(this));
    }
}
