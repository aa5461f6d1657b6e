#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ListItem.h"
#include "foundation/MultiTaskingCompletion.h"
#include "foundation/MultiTaskingLock.h"
#include "platform/tasking/Message.h"

class LinkedList;
class MultiTaskingBase;
class MultiTaskingUserTask;
namespace platform {
class CWinThread;
}

// What work tasks and user tasks have in common: the result and status, the window and thread
// told when the task ends, and the task's place in the registry.
//
// A task is made with new and started through the registry; from then on it belongs to its
// thread, which deletes it when the task has ended.
class MultiTaskingTask : public ListItem {
public:
    ~MultiTaskingTask() override;

    int32_t GetResult();
    void SetResult(int32_t value);
    int32_t GetStatus();
    void SetStatus(int32_t value);
    platform::ThreadId GetThreadId() const { return threadId; }

    // The window and the thread that receive WM_COMMAND (command, this task's address) when
    // the task ends. A null thread changes nothing.
    void SetOwnerWindow(platform::WindowHandle window, int32_t command);
    void SetOwnerThread(const platform::CWinThread* thread, int32_t command);
    void SetOwnerTask(const MultiTaskingUserTask* task, int32_t command);

    // Puts the item into the registry's global event queue; then, when a window is given, posts
    // WM_COMMAND (command, this task's address) to it.
    void PostEvent(std::unique_ptr<ListItem> item, platform::WindowHandle window, int32_t command);
    static MultiTaskingBase* GetBase();

protected:
    MultiTaskingTask();

    void MarkStarted() { completion->MarkStarted(); }
    // Waits until the task has started, or has ended without starting (false).
    bool WaitForStart();
    // The end of the body or loop: leaves the registry list, stores the result as the
    // registry's last result and posts the end notification, while still registered or after.
    void LeaveRegistry(bool notifyWhileRegistered);

private:
    friend class MultiTaskingBase;

    void PostEndNotification();

    MultiTaskingLock taskLock;
    int32_t result = 0;
    int32_t status = -1;
    platform::ThreadId threadId = 0;
    platform::WindowHandle ownerWindow = 0;
    int32_t windowCommand = 0;
    platform::ThreadId ownerThreadId = 0;
    int32_t threadCommand = 0;
    // The registry list the task is in; guarded by the registry's lock.
    LinkedList* registryList = nullptr;
    std::shared_ptr<MultiTaskingCompletion> completion;
};
