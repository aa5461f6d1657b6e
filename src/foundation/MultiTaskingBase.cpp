/*
 * Starts tasks on their own threads and tracks them until they end. Every start goes through
 * InternalStart, which links the task into the list of its kind, runs its thread and keeps the
 * thread object beside a shared completion. TaskEnded later unlinks the task and stores its
 * result, while removers and waiters hold on to the completion, because the task itself gets
 * deleted. The global lock guards the registry pointer, registryLock the lists and the last
 * result, and threadsLock the kept threads. Waits for a task to close happen with registryLock
 * released, since an ending task needs it.
 */
#include "foundation/MultiTaskingBase.h"

#include <system_error>

#include "foundation/CMultiTaskingUserTask.h"
#include "foundation/CMultiTaskingWorkTask.h"
#include "foundation/DebugTracer.h"
#include "foundation/MultiTaskingUserTask.h"
#include "foundation/MultiTaskingWorkTask.h"
#include "platform/tasking/MessageLoop.h"

using platform::INFINITE;

namespace {

constexpr const char* kRegistryName = "MultiTaskingBase";

// Guards the registry pointer and the creation of the registry.
MultiTaskingLock& GlobalLock() {
    // Built on first use, so a start made from another static object's constructor still finds a
    // working lock.
    static MultiTaskingLock lock;
    return lock;
}

// The process's registry; it belongs to the clean-up object.
MultiTaskingBase* registry = nullptr;

// Deletes the registry when the process exits. It is made with the first registry, after the
// global lock, so that it is destroyed before that lock.
class MultiTaskingBaseCleanUp {
public:
    MultiTaskingBaseCleanUp() {
        FRELK_TRACE(DebugTracer::kTaskLibrary, "MultiTaskingBaseCleanUp",
                    "MultiTaskingBaseCleanUp() start");
    }
    ~MultiTaskingBaseCleanUp() {
        FRELK_TRACE(DebugTracer::kTaskLibrary, "MultiTaskingBaseCleanUp",
                    "~MultiTaskingBaseCleanUp() start");
        // The pointer is copied and the lock released before the delete: the registry's destructor
        // takes this lock itself, and so do the Remove functions it runs through Existing.
        GlobalLock().WaitForState(INFINITE);
        MultiTaskingBase* existing = registry;
        GlobalLock().SetState();
        delete existing;
    }
    MultiTaskingBaseCleanUp(const MultiTaskingBaseCleanUp&) = delete;
    MultiTaskingBaseCleanUp& operator=(const MultiTaskingBaseCleanUp&) = delete;
};

void PostQuit(platform::ThreadId thread) {
    platform::MessageLoop::PostThreadMessage(thread, platform::WM_QUIT, 0, 0);
}

// The registry's lists never own their tasks, so a task leaves a list without being deleted.
void Unlink(LinkedList& list, MultiTaskingTask* task) {
    static_cast<void>(list.Remove(task).release());
}

}  // namespace

MultiTaskingBase::~MultiTaskingBase() {
    // Must run while the registry pointer is still set, because the Remove functions find the
    // registry through Existing. With a null pointer they would return 0 without asking anything
    // to stop, and RemoveEach would spin on the same head until that task ended by itself.
    InternalEmpty();
    GlobalLock().WaitForState(INFINITE);
    if (registry == this) {
        registry = nullptr;
    }
    GlobalLock().SetState();
    // Comes last so that the task threads are finished before registryLock and the lists are
    // destroyed; TaskEnded uses both from those threads.
    JoinAllThreads();
}

MultiTaskingBase* MultiTaskingBase::GetInstance() {
    GlobalLock().WaitForState(INFINITE);
    // The check and the creation share one locked section, so two threads arriving together get
    // the same registry.
    if (registry == nullptr) {
        static MultiTaskingBaseCleanUp cleanUp;
        registry = new MultiTaskingBase();
    }
    MultiTaskingBase* instance = registry;
    GlobalLock().SetState();
    return instance;
}

MultiTaskingBase* MultiTaskingBase::Existing() {
    // Gives null before the first use and after the registry is destroyed, so a removal or a wait
    // does not create a registry just to find it empty.
    GlobalLock().WaitForState(INFINITE);
    MultiTaskingBase* instance = registry;
    GlobalLock().SetState();
    return instance;
}

MultiTaskingWorkTask* MultiTaskingBase::StartWorkTask(MultiTaskingWorkTask* task) {
    StartWorkTaskThread(task);
    return task;
}

platform::ThreadId MultiTaskingBase::StartWorkTaskThread(MultiTaskingWorkTask* task) {
    MultiTaskingBase* base = GetInstance();
    platform::ThreadId threadId = 0;
    base->InternalStart(task, base->workTasks, "MultiTaskingWorkTask", true,
                        [task, &threadId](platform::Thread& thread) {
                            // InternalStart calls this lambda before it returns, so the reference
                            // to threadId stays valid. The inner lambda runs on the new thread and
                            // therefore captures only the task pointer.
                            threadId = thread.GetId();
                            thread.Start([task] { LocalWorkThreadFunc(task); });
                        });
    return threadId;
}

MultiTaskingUserTask* MultiTaskingBase::StartUserTask(MultiTaskingUserTask* task) {
    MultiTaskingBase* base = GetInstance();
    base->InternalStart(
        task, base->userTasks, "MultiTaskingUserTask", false,
        [task](platform::Thread& thread) { thread.Start([task] { LocalUserThreadFunc(task); }); });
    return task;
}

CMultiTaskingWorkTask* MultiTaskingBase::StartCWorkTask(CMultiTaskingWorkTask* task) {
    MultiTaskingBase* base = GetInstance();
    base->InternalStart(task, base->cworkTasks, "CMultiTaskingWorkTask", true,
                        [task](platform::Thread& thread) { task->CreateThread(thread); });
    return task;
}

CMultiTaskingUserTask* MultiTaskingBase::StartCUserTask(CMultiTaskingUserTask* task) {
    MultiTaskingBase* base = GetInstance();
    bool started = base->InternalStart(task, base->cuserTasks, "CMultiTaskingUserTask", true,
                                       [task](platform::Thread& thread) {
                                           task->CreateThread(thread);
                                           // Opened only once CreateThread has returned. If that
                                           // throws std::system_error, the gate stays shut and
                                           // InternalStart deletes the task.
                                           task->startGate.SetState();
                                       });
    return started ? task : nullptr;
}

int32_t MultiTaskingBase::RemoveWorkTask(MultiTaskingWorkTask* task) {
    MultiTaskingBase* base = Existing();
    if (base == nullptr) {
        return 0;
    }
    return base->InternalRemove(task, base->workTasks, "MultiTaskingWorkTask",
                                [](MultiTaskingWorkTask* running) {
                                    PostQuit(running->GetThreadId());
                                    running->RequestStop();
                                });
}

int32_t MultiTaskingBase::RemoveUserTask(MultiTaskingUserTask* task) {
    MultiTaskingBase* base = Existing();
    if (base == nullptr) {
        return 0;
    }
    return base->InternalRemove(
        task, base->userTasks, "MultiTaskingUserTask",
        [](MultiTaskingUserTask* running) { PostQuit(running->GetThreadId()); });
}

int32_t MultiTaskingBase::RemoveCWorkTask(CMultiTaskingWorkTask* task) {
    MultiTaskingBase* base = Existing();
    if (base == nullptr) {
        return 0;
    }
    // Unlike for plain work tasks, no WM_QUIT is posted here: setting the stop event is the whole
    // request.
    return base->InternalRemove(
        task, base->cworkTasks, "CMultiTaskingWorkTask",
        [](CMultiTaskingWorkTask* running) { running->stopRequested.SetState(); });
}

int32_t MultiTaskingBase::RemoveCUserTask(CMultiTaskingUserTask* task) {
    MultiTaskingBase* base = Existing();
    if (base == nullptr) {
        return 0;
    }
    return base->InternalRemove(
        task, base->cuserTasks, "CMultiTaskingUserTask",
        [](CMultiTaskingUserTask* running) { PostQuit(running->GetThreadId()); });
}

void MultiTaskingBase::Empty() {
    MultiTaskingBase* base = Existing();
    if (base != nullptr) {
        base->InternalEmpty();
    }
}

int32_t MultiTaskingBase::WaitForCompletion(MultiTaskingWorkTask* task) {
    MultiTaskingBase* base = Existing();
    return base == nullptr ? 0 : base->InternalWaitForCompletion(task, base->workTasks);
}

int32_t MultiTaskingBase::WaitForCompletion(MultiTaskingUserTask* task) {
    MultiTaskingBase* base = Existing();
    return base == nullptr ? 0 : base->InternalWaitForCompletion(task, base->userTasks);
}

int32_t MultiTaskingBase::WaitForCompletion(CMultiTaskingWorkTask* task) {
    MultiTaskingBase* base = Existing();
    return base == nullptr ? 0 : base->InternalWaitForCompletion(task, base->cworkTasks);
}

int32_t MultiTaskingBase::WaitForCompletion(CMultiTaskingUserTask* task) {
    MultiTaskingBase* base = Existing();
    return base == nullptr ? 0 : base->InternalWaitForCompletion(task, base->cuserTasks);
}

void MultiTaskingBase::PutEvent(std::unique_ptr<ListItem> item) {
    GetInstance()->events.Put(std::move(item));
}

bool MultiTaskingBase::HasEvents() {
    return GetInstance()->events.HasItems();
}

std::unique_ptr<ListItem> MultiTaskingBase::TakeEvent() {
    // GetInstance has released the global lock by the time Take blocks, so other threads can still
    // reach the registry and put the event that ends the wait.
    return GetInstance()->events.Take();
}

void MultiTaskingBase::ClearEvents() {
    GetInstance()->events.Clear();
}

void MultiTaskingBase::Lock() {
    // While this is held no task can unlink itself, so a walk over the lists stays valid until
    // Unlock. Do not remove or wait for a listed task in between: it needs this lock in TaskEnded
    // before it can close.
    GetInstance()->registryLock.WaitForState(INFINITE);
}

void MultiTaskingBase::Unlock() {
    GetInstance()->registryLock.SetState();
}

CMultiTaskingWorkTask* MultiTaskingBase::GetFirstCWorkTask() {
    // Reads the head without taking registryLock, as do the three functions below, so call it
    // between Lock and Unlock. The cast relies on each list receiving one kind of task only; an
    // empty list gives null.
    return static_cast<CMultiTaskingWorkTask*>(GetInstance()->cworkTasks.GetFirst());
}

CMultiTaskingUserTask* MultiTaskingBase::GetFirstCUserTask() {
    return static_cast<CMultiTaskingUserTask*>(GetInstance()->cuserTasks.GetFirst());
}

MultiTaskingWorkTask* MultiTaskingBase::GetFirstWorkTask() {
    return static_cast<MultiTaskingWorkTask*>(GetInstance()->workTasks.GetFirst());
}

MultiTaskingUserTask* MultiTaskingBase::GetFirstUserTask() {
    return static_cast<MultiTaskingUserTask*>(GetInstance()->userTasks.GetFirst());
}

void MultiTaskingBase::LocalWorkThreadFunc(MultiTaskingWorkTask* task) {
    task->InternalRunTask();
    FRELK_TRACE(DebugTracer::kTaskLibrary, "LocalWorkThreadFunc", "is_closed.SetState() task=%p",
                static_cast<const void*>(task));
    // From here on the task pointer is dead for every thread. What outlives it is the completion,
    // of which InternalStart, InternalRemove and the waiters hold their own shared copies.
    delete task;
}

void MultiTaskingBase::LocalUserThreadFunc(MultiTaskingUserTask* task) {
    task->InternalRunTask();
    FRELK_TRACE(DebugTracer::kTaskLibrary, "LocalUserThreadFunc", "is_closed.SetState() task=%p",
                static_cast<const void*>(task));
    delete task;
}

template <class Task, class StartThread>
bool MultiTaskingBase::InternalStart(Task* task, LinkedList& list, const char* kind,
                                     bool waitForStart, StartThread startThread) {
    FRELK_TRACE(DebugTracer::kTaskLibrary, kRegistryName, "InternalStart(%p) - %s",
                static_cast<const void*>(task), kind);
    // Each start first drops the threads of closed tasks, so the kept threads do not pile up with
    // the number of tasks ever started.
    JoinClosedThreads();
    // Copied before the thread exists: once registryLock is released the task may delete itself at
    // any moment, and the final wait still needs the completion.
    std::shared_ptr<MultiTaskingCompletion> completion = task->completion;
    std::unique_ptr<platform::Thread> thread;
    // Held until the thread runs: a task that ends at once waits here before it unlinks itself.
    registryLock.WaitForState(INFINITE);
    // Linked before the thread runs, so that TaskEnded finds registryList set even when the task
    // ends at once.
    list.AddTail(std::unique_ptr<ListItem>(task));
    task->registryList = &list;
    try {
        thread = std::make_unique<platform::Thread>();
        // Set while the lock is held, so the id is in place before another thread can find the
        // task in the list.
        task->MultiTaskingTask::threadId = thread->GetId();
        startThread(*thread);
    } catch (const std::system_error&) {
        // Unlink under the lock, release it, then delete: deleting a task that is still linked
        // would leave a dangling node for the next walk.
        Unlink(list, task);
        task->registryList = nullptr;
        registryLock.SetState();
        delete task;
        throw;
    }
    registryLock.SetState();
    // Called after registryLock is released, so this class does not take threadsLock inside it.
    KeepThread(completion, std::move(thread));
    // Not under the lock: a start hook may use the registry, and a failed start must not
    // leave the registry locked.
    return !waitForStart || completion->WaitUntilStartedOrClosed();
}

template <class Task, class RequestStop>
int32_t MultiTaskingBase::InternalRemove(Task* task, LinkedList& list, const char* kind,
                                         RequestStop requestStop) {
    FRELK_TRACE(DebugTracer::kTaskLibrary, kRegistryName, "InternalRemove(%p) %s",
                static_cast<const void*>(task), kind);
    registryLock.WaitForState(INFINITE);
    // TaskEnded unlinks under this same lock before the task is deleted, so a listed task is alive
    // and may be followed below. For an unlisted one the stored result is returned without any
    // wait.
    if (!Contains(list, task)) {
        int32_t result = lastResult;
        registryLock.SetState();
        return result;
    }
    requestStop(task);
    // Taken while the task is certainly alive: it deletes itself once it has closed.
    std::shared_ptr<MultiTaskingCompletion> completion = task->completion;
    registryLock.SetState();
    // A thread blocked in TakeEvent is released here. If the task being removed is the one waiting
    // there, it could otherwise miss its stop request and the wait below would not end.
    events.Wake();
    FRELK_TRACE(DebugTracer::kTaskLibrary, kRegistryName,
                "InternalRemove(%p) is_closed.WaitForState() %s", static_cast<const void*>(task),
                kind);
    // Waits with registryLock released: the ending task has to take that lock in TaskEnded, so
    // holding it here would stall both threads.
    completion->WaitUntilClosed();
    JoinClosedThreads();
    // This is the result of whichever task ended last. If the removed task ended with 3 and
    // another ends with 5 before the lock is taken again, the caller gets 5.
    return GetLastResult();
}

template <class Task>
int32_t MultiTaskingBase::InternalWaitForCompletion(Task* task, const LinkedList& list) {
    FRELK_TRACE(DebugTracer::kTaskLibrary, kRegistryName,
                "WaitForCompletion(%p) is_closed.WaitForState()", static_cast<const void*>(task));
    std::shared_ptr<MultiTaskingCompletion> completion;
    registryLock.WaitForState(INFINITE);
    // For an unregistered task the completion stays null, which skips both the wait and the join;
    // the task is followed only after it was found in the list.
    if (Contains(list, task)) {
        completion = task->completion;
    }
    registryLock.SetState();
    if (completion) {
        completion->WaitUntilClosed();
        JoinClosedThreads();
    }
    return GetLastResult();
}

void MultiTaskingBase::InternalEmpty() {
    FRELK_TRACE(DebugTracer::kTaskLibrary, kRegistryName, "InternalEmpty() start");
    // RemoveEach expects this lock held on entry and hands it back held, so one pair of calls
    // brackets all four walks.
    registryLock.WaitForState(INFINITE);
    RemoveEach(cworkTasks, &RemoveCWorkTask, false);
    RemoveEach(cuserTasks, &RemoveCUserTask, false);
    RemoveEach(userTasks, &RemoveUserTask, true);
    RemoveEach(workTasks, &RemoveWorkTask, false);
    registryLock.SetState();
    FRELK_TRACE(DebugTracer::kTaskLibrary, kRegistryName, "InternalEmpty() end");
}

template <class Task>
void MultiTaskingBase::RemoveEach(LinkedList& list, int32_t (*remove)(Task*), bool traceStart) {
    // Each removed task unlinks itself when it ends, so the head moves on.
    while (list.GetFirst() != nullptr) {
        Task* first = static_cast<Task*>(list.GetFirst());
        // Released around the removal, because remove takes the lock itself and then waits for a
        // task that needs it too.
        registryLock.SetState();
        if (traceStart) {
            FRELK_TRACE(DebugTracer::kTaskLibrary, kRegistryName,
                        "InternalEmpty() Remove(%p) start", static_cast<const void*>(first));
        } else {
            FRELK_TRACE(DebugTracer::kTaskLibrary, kRegistryName, "InternalEmpty() Remove(%p)",
                        static_cast<const void*>(first));
        }
        // The task may have ended since the lock was released; remove then does not find it and
        // returns. With A, B and C listed, removing A makes B the head; if B ends by itself just
        // before its turn, its removal does nothing and the next pass sees C. Tasks added to this
        // list meanwhile are removed as well.
        remove(first);
        registryLock.WaitForState(INFINITE);
    }
}

template <class Task>
bool MultiTaskingBase::Contains(const LinkedList& list, const Task* task) {
    // Compared as pointers of the task's own type: the task may be gone already, and a
    // conversion of its pointer would have to look at the object.
    for (ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        if (static_cast<const Task*>(item) == task) {
            return true;
        }
    }
    return false;
}

int32_t MultiTaskingBase::GetLastResult() {
    registryLock.WaitForState(INFINITE);
    int32_t result = lastResult;
    registryLock.SetState();
    return result;
}

void MultiTaskingBase::TaskEnded(MultiTaskingTask* task, bool notifyWhileRegistered) {
    int32_t result = task->GetResult();
    registryLock.WaitForState(INFINITE);
    // The task remembers its own list, so no search by kind is needed; clearing the field keeps a
    // second call from unlinking it again.
    if (task->registryList != nullptr) {
        Unlink(*task->registryList, task);
        task->registryList = nullptr;
    }
    // Stored in the same locked section as the unlinking, so a caller that no longer finds the
    // task reads a result at least as recent as this one.
    lastResult = result;
    // The flag only decides whether the notification goes out with registryLock held or after its
    // release; in both cases the task has already left its list.
    if (notifyWhileRegistered) {
        task->PostEndNotification();
    }
    registryLock.SetState();
    if (!notifyWhileRegistered) {
        task->PostEndNotification();
    }
}

void MultiTaskingBase::KeepThread(std::shared_ptr<MultiTaskingCompletion> completion,
                                  std::unique_ptr<platform::Thread> thread) {
    // The completion is kept beside the thread because it tells when the task has closed without
    // following the task pointer.
    std::lock_guard lock(threadsLock);
    threads.push_back(RunningThread{std::move(completion), std::move(thread)});
}

void MultiTaskingBase::JoinClosedThreads() {
    // Erasing an entry destroys its platform::Thread, which is where the join happens; entries of
    // running tasks stay.
    std::lock_guard lock(threadsLock);
    // A closed task's thread has nothing left to do but return, so joining it is quick.
    std::erase_if(threads,
                  [](const RunningThread& running) { return running.completion->IsClosed(); });
}

void MultiTaskingBase::JoinAllThreads() {
    std::vector<RunningThread> remaining;
    {
        std::lock_guard lock(threadsLock);
        // Taken out under the lock but waited for outside it, so a task that is still ending can
        // start or remove others without blocking on threadsLock.
        remaining.swap(threads);
    }
    for (RunningThread& running : remaining) {
        // All tasks are waited for first; their threads are joined when the local vector goes out
        // of scope.
        running.completion->WaitUntilClosed();
    }
}
