#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MultiTaskingQueue.h"
#include "foundation/MultiTaskingTask.h"
#include "platform/tasking/Message.h"
#include "platform/tasking/RuntimeClass.h"

// A task whose thread runs a message loop between a start and an end hook. Items posted to it
// reach ProcessItem one by one on its thread; other messages go to HandleMessage or to the
// thread's windows. The loop ends at WM_QUIT.
class MultiTaskingUserTask : public MultiTaskingTask {
public:
    static const platform::RuntimeClass kRuntimeClass;

    MultiTaskingUserTask() = default;
    ~MultiTaskingUserTask() override;

    virtual const platform::RuntimeClass* GetRuntimeClass() const;
    // Sees every message first, WM_QUIT included; false drops the message.
    virtual bool FilterMessage(const platform::Message& message);
    // Called for each posted item, which is deleted afterwards.
    virtual void ProcessItem(ListItem* item);
    // True when the message was handled; otherwise it is dispatched to its window.
    virtual bool HandleMessage(const platform::Message& message);
    // False ends the task at once: the loop does not run and EndTask is not called.
    virtual bool StartTask();
    virtual void EndTask();

    // Waits until the start hook has succeeded; false when the task ended without starting.
    // Call it only while the task exists.
    bool WaitUntilStarted();
    // Waits for the start, queues the item and posts WM_USER (0, 0) so that the loop drains the
    // queue. False when the task ended without starting, with the item deleted, or when its
    // thread has no queue any more.
    bool PostItem(std::unique_ptr<ListItem> item);
    // Post to the task's thread at once, without waiting for the start.
    bool PostThreadMessage(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam);
    bool PostCommand(std::uint64_t wParam, std::int64_t lParam);
    // For the task's hooks: the next queued item, waiting while there is none.
    std::unique_ptr<ListItem> TakeItem();
    bool HasItems();

protected:
    // The thread's part: the start hook, the loop, the end hook, then leaving the registry.
    void InternalRunTask();

private:
    friend class MultiTaskingBase;

    void RunMessageLoop();
    void ProcessQueuedItems();

    MultiTaskingQueue items;
};
