#include "foundation/MultiTaskingTask.h"

#include "foundation/MultiTaskingBase.h"
#include "foundation/MultiTaskingUserTask.h"
#include "platform/tasking/CWinThread.h"
#include "platform/tasking/MessageLoop.h"

using platform::INFINITE;

namespace {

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
    task_lock.WaitForState(INFINITE);
    int32_t value = result;
    task_lock.SetState();
    return value;
}

void MultiTaskingTask::SetResult(int32_t value) {
    task_lock.WaitForState(INFINITE);
    result = value;
    task_lock.SetState();
}

int32_t MultiTaskingTask::GetStatus() {
    task_lock.WaitForState(INFINITE);
    int32_t value = status;
    task_lock.SetState();
    return value;
}

void MultiTaskingTask::SetStatus(int32_t value) {
    task_lock.WaitForState(INFINITE);
    status = value;
    task_lock.SetState();
}

void MultiTaskingTask::SetOwnerWindow(platform::WindowHandle window, int32_t command) {
    task_lock.WaitForState(INFINITE);
    owner_window = window;
    window_command = command;
    task_lock.SetState();
}

void MultiTaskingTask::SetOwnerThread(const platform::CWinThread* thread, int32_t command) {
    if (thread == nullptr) {
        return;
    }
    task_lock.WaitForState(INFINITE);
    owner_thread_id = thread->GetThreadId();
    thread_command = command;
    task_lock.SetState();
}

void MultiTaskingTask::SetOwnerTask(const MultiTaskingUserTask* task, int32_t command) {
    task_lock.WaitForState(INFINITE);
    owner_thread_id = task->GetThreadId();
    thread_command = command;
    task_lock.SetState();
}

void MultiTaskingTask::PostEvent(std::unique_ptr<ListItem> item, platform::WindowHandle window,
                                 int32_t command) {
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
    std::shared_ptr<MultiTaskingCompletion> held = completion;
    return held->WaitUntilStartedOrClosed();
}

void MultiTaskingTask::LeaveRegistry(bool notify_while_registered) {
    MultiTaskingBase* base = MultiTaskingBase::Existing();
    if (base != nullptr) {
        base->TaskEnded(this, notify_while_registered);
    } else {
        PostEndNotification();
    }
}

void MultiTaskingTask::PostEndNotification() {
    task_lock.WaitForState(INFINITE);
    platform::WindowHandle window = owner_window;
    std::uint64_t window_parameter = static_cast<std::uint64_t>(window_command);
    platform::ThreadId thread = owner_thread_id;
    std::uint64_t thread_parameter = static_cast<std::uint64_t>(thread_command);
    task_lock.SetState();
    if (window != 0) {
        platform::MessageLoop::PostMessage(window, platform::WM_COMMAND, window_parameter,
                                           AddressOf(this));
    }
    if (thread != 0) {
        platform::MessageLoop::PostThreadMessage(thread, platform::WM_COMMAND, thread_parameter,
                                                 AddressOf(this));
    }
}
