#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/LinkedList.h"
#include "foundation/MultiTaskingCompletion.h"
#include "foundation/MultiTaskingLock.h"
#include "foundation/MultiTaskingQueue.h"
#include "platform/tasking/Thread.h"

class CMultiTaskingUserTask;
class CMultiTaskingWorkTask;
class MultiTaskingTask;
class MultiTaskingUserTask;
class MultiTaskingWorkTask;

// The process's task registry: starts tasks on their own threads, keeps a list of the running
// tasks of each kind, stops and removes them, waits for them, and holds the global event queue
// through which tasks hand background events to the thread that runs the script.
//
// The registry is made on first use and deleted when the process exits; it joins the thread of
// every task it started.
class MultiTaskingBase {
public:
    virtual ~MultiTaskingBase();
    MultiTaskingBase(const MultiTaskingBase&) = delete;
    MultiTaskingBase& operator=(const MultiTaskingBase&) = delete;

    static MultiTaskingBase* GetInstance();

    // Register the task and start its thread. The task belongs to its thread from then on.
    // Work tasks and the window-thread variants are waited for until they have started; a
    // window-thread user task whose StartTask fails gives null, as it is gone by then. A user
    // task is not waited for (see WaitUntilStarted). When no thread can be created the task
    // is deleted and std::system_error is thrown.
    static MultiTaskingWorkTask* StartWorkTask(MultiTaskingWorkTask* task);
    // As StartWorkTask, for a caller that posts to the task's thread later: gives the thread's
    // id, taken before the thread runs, since the task may be gone by the time this returns.
    static platform::ThreadId StartWorkTaskThread(MultiTaskingWorkTask* task);
    static MultiTaskingUserTask* StartUserTask(MultiTaskingUserTask* task);
    static CMultiTaskingWorkTask* StartCWorkTask(CMultiTaskingWorkTask* task);
    static CMultiTaskingUserTask* StartCUserTask(CMultiTaskingUserTask* task);

    // Ask a registered task to stop (WM_QUIT, and the stop request of work tasks) and wait until
    // it has closed. A task that is not registered (ended, never started) is left alone; the
    // pointer is only compared, never followed. Returns the last result; 0 when no registry
    // exists.
    static int32_t RemoveWorkTask(MultiTaskingWorkTask* task);
    static int32_t RemoveUserTask(MultiTaskingUserTask* task);
    static int32_t RemoveCWorkTask(CMultiTaskingWorkTask* task);
    static int32_t RemoveCUserTask(CMultiTaskingUserTask* task);
    // Removes every task: window-thread work tasks, window-thread user tasks, user tasks, work
    // tasks, each list from its head. User tasks go before work tasks, as a user task's end
    // hook may end work tasks of its own (a link ends its event task).
    static void Empty();

    // Wait until a registered task has closed, without asking it to stop, and return the last
    // result; at once when it is not registered; 0 when no registry exists.
    static int32_t WaitForCompletion(MultiTaskingWorkTask* task);
    static int32_t WaitForCompletion(MultiTaskingUserTask* task);
    static int32_t WaitForCompletion(CMultiTaskingWorkTask* task);
    static int32_t WaitForCompletion(CMultiTaskingUserTask* task);

    // The global event queue.
    static void PutEvent(std::unique_ptr<ListItem> item);
    static bool HasEvents();
    // The next event, waiting while there is none; null when a task is removed meanwhile.
    static std::unique_ptr<ListItem> TakeEvent();
    static void ClearEvents();

    // The lock over the four lists, for walking them from their first task.
    static void Lock();
    static void Unlock();
    static CMultiTaskingWorkTask* GetFirstCWorkTask();
    static CMultiTaskingUserTask* GetFirstCUserTask();
    static MultiTaskingWorkTask* GetFirstWorkTask();
    static MultiTaskingUserTask* GetFirstUserTask();

private:
    friend class MultiTaskingTask;

    struct RunningThread {
        std::shared_ptr<MultiTaskingCompletion> completion;
        std::unique_ptr<platform::Thread> thread;
    };

    MultiTaskingBase() = default;

    // The registry when one exists; never creates it.
    static MultiTaskingBase* Existing();
    static void LocalWorkThreadFunc(MultiTaskingWorkTask* task);
    static void LocalUserThreadFunc(MultiTaskingUserTask* task);

    template <class Task, class StartThread>
    bool InternalStart(Task* task, LinkedList& list, const char* kind, bool waitForStart,
                       StartThread startThread);
    template <class Task, class RequestStop>
    int32_t InternalRemove(Task* task, LinkedList& list, const char* kind, RequestStop requestStop);
    template <class Task>
    int32_t InternalWaitForCompletion(Task* task, const LinkedList& list);
    void InternalEmpty();
    template <class Task>
    void RemoveEach(LinkedList& list, int32_t (*remove)(Task*), bool traceStart);
    template <class Task>
    static bool Contains(const LinkedList& list, const Task* task);
    int32_t GetLastResult();
    // Called by a task's thread when its body or loop has ended.
    void TaskEnded(MultiTaskingTask* task, bool notifyWhileRegistered);

    void KeepThread(std::shared_ptr<MultiTaskingCompletion> completion,
                    std::unique_ptr<platform::Thread> thread);
    void JoinClosedThreads();
    void JoinAllThreads();

    MultiTaskingLock registryLock;
    // The lists hold their tasks without owning them: a task is deleted by its own thread.
    LinkedList cworkTasks;
    LinkedList cuserTasks;
    LinkedList workTasks;
    LinkedList userTasks;
    MultiTaskingQueue events;
    int32_t lastResult = 0;

    std::mutex threadsLock;
    std::vector<RunningThread> threads;
};
