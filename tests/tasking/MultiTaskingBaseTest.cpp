/*
 * Starts, feeds and removes tasks of four classes through the static calls of MultiTaskingBase,
 * then checks their log, results and deletions. The task classes below report to a Probe on the
 * test's stack, from their own threads, so a test has to see its tasks deleted, by a removal or by
 * WaitUntilDeleted, before it returns. Tasks are made with new and handed over at the start, and
 * the test never deletes them itself. The registry is shared by the whole process, so several
 * tests end by checking that it is empty.
 */
#include "foundation/MultiTaskingBase.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/CMultiTaskingUserTask.h"
#include "foundation/CMultiTaskingWorkTask.h"
#include "foundation/MultiTaskingEvent.h"
#include "foundation/MultiTaskingUserTask.h"
#include "foundation/MultiTaskingWorkTask.h"
#include "platform/tasking/MessageLoop.h"
#include "support/BlockedThread.h"
#include "support/NumberedItem.h"

namespace {

using namespace std::chrono_literals;
using platform::INFINITE;
using platform::Message;
using platform::MessageLoop;

// What the tasks of a test report; it outlives them.
struct Probe {
    // Tasks log from their own threads while the test reads, so both overloads take the mutex; the
    // reading one returns a copy that can be compared after the lock is gone.
    void Log(const std::string& entry) {
        std::lock_guard lock(mutex);
        log.push_back(entry);
    }
    std::vector<std::string> Log() {
        std::lock_guard lock(mutex);
        return log;
    }
    // Waits until that many tasks are deleted; a task's own thread deletes it after it has
    // told its owner that it ended, so a test must not end before.
    bool WaitUntilDeleted(int count) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (deleted < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        // Equality, so one deletion too many fails as well: with count 2, a third task deleted by
        // now gives false.
        return deleted == count;
    }
    std::mutex mutex;
    std::vector<std::string> log;
    std::atomic<int> deleted = 0;
    std::atomic<int> endTaskCalls = 0;
};

// A work task with its body given by the test.
class BodyTask : public MultiTaskingWorkTask {
public:
    BodyTask(Probe& probe, std::function<void(BodyTask&)> body) : probe(probe), body(body) {}
    ~BodyTask() override { ++probe.deleted; }
    void RunTask() override { body(*this); }

    Probe& probe;
    std::function<void(BodyTask&)> body;
};

// The body of a work task that runs until it is asked to stop, logging its items.
void UntilStopped(BodyTask& task) {
    // The wait gives the index of the signalled event: 1 means an item and keeps the loop going, 0
    // means a stop and ends it.
    std::array<platform::WaitObject*, 2> handles{task.GetStopEventHandle(),
                                                 task.GetItemEventHandle()};
    while (platform::WaitForMultiple(handles, INFINITE) == 1) {
        // A stop that comes between the two looks of the wait wakes the item event too, and
        // TakeItem then gives no item.
        auto item = task.TakeItem();
        if (!item) {
            break;
        }
        task.probe.Log("item " + std::to_string(static_cast<Numbered&>(*item).number));
    }
    task.probe.Log("stopped");
}

class LoopTask : public MultiTaskingUserTask {
public:
    LoopTask(Probe& probe, std::string name = "user", bool start = true)
        : probe(probe), name(std::move(name)), start(start) {}
    ~LoopTask() override { ++probe.deleted; }

    bool StartTask() override { return start; }
    void ProcessItem(ListItem* item) override {
        // An item handled on a wrong thread is logged as "item 1 elsewhere", which makes the
        // comparison of the whole log fail.
        bool ownThread = MessageLoop::CurrentThreadId() == GetThreadId();
        probe.Log("item " + std::to_string(static_cast<Numbered*>(item)->number) +
                  (ownThread ? "" : " elsewhere"));
    }
    // WM_COMMAND is 273, so a command posted as 40002 shows up as "message 273 40002".
    bool HandleMessage(const Message& message) override {
        probe.Log("message " + std::to_string(message.message) + " " +
                  std::to_string(message.wParam));
        return true;
    }
    void EndTask() override {
        ++probe.endTaskCalls;
        probe.Log(name + " ended");
    }

    Probe& probe;
    std::string name;
    bool start;
};

// Returns only after a stop request, which it polls for each millisecond, so "cwork ended" in the
// log shows that a removal reached it.
class WindowWorkTask : public CMultiTaskingWorkTask {
public:
    explicit WindowWorkTask(Probe& probe) : probe(probe) {}
    ~WindowWorkTask() override { ++probe.deleted; }
    void RunTask() override {
        while (!IsStopRequested()) {
            std::this_thread::sleep_for(1ms);
        }
        probe.Log("cwork ended");
    }
    Probe& probe;
};

class WindowUserTask : public CMultiTaskingUserTask {
public:
    WindowUserTask(Probe& probe, std::function<bool()> start) : probe(probe), start(start) {}
    ~WindowUserTask() override { ++probe.deleted; }
    bool StartTask() override { return start(); }
    void EndTask() override { probe.Log("cuser ended"); }
    Probe& probe;
    std::function<bool()> start;
};

// The next message of the calling thread within the time, taken without blocking for good.
std::optional<Message> NextMessage(std::chrono::milliseconds limit = 5000ms) {
    MessageLoop& loop = MessageLoop::Current();
    auto end = std::chrono::steady_clock::now() + limit;
    Message message;
    while (std::chrono::steady_clock::now() < end) {
        if (loop.PeekMessage(message, true)) {
            return message;
        }
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

// The task's address as a notification carries it in lParam. It only converts the pointer and
// never follows it, so the task need not exist any more.
std::int64_t AddressOf(const void* task) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(task));
}

bool NoTasksRegistered() {
    // Held across the four looks so that they describe one moment; otherwise a task could leave or
    // enter a list between them.
    MultiTaskingBase::Lock();
    bool none = MultiTaskingBase::GetFirstWorkTask() == nullptr &&
                MultiTaskingBase::GetFirstUserTask() == nullptr &&
                MultiTaskingBase::GetFirstCWorkTask() == nullptr &&
                MultiTaskingBase::GetFirstCUserTask() == nullptr;
    MultiTaskingBase::Unlock();
    return none;
}

TEST(MultiTaskingBase, EndedWorkTaskReportsItsResultAndNotifiesItsOwner) {
    Probe probe;
    MessageLoop& loop = MessageLoop::Current();
    platform::WindowHandle owner = loop.CreateWindow([](const Message&) {});
    auto* task = new BodyTask(probe, [](BodyTask& self) { self.SetResult(7); });
    EXPECT_EQ(task->GetStatus(), -1);
    // Set before the start, since the body returns at once and the task may end before
    // StartWorkTask gives control back.
    task->SetOwnerWindow(owner, 4711);

    ASSERT_EQ(MultiTaskingBase::StartWorkTask(task), task);
    auto notification = NextMessage();
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->window, owner);
    EXPECT_EQ(notification->message, platform::WM_COMMAND);
    EXPECT_EQ(notification->wParam, 4711u);
    EXPECT_EQ(notification->lParam, AddressOf(task));

    // The task has left its list by now; removing it only compares the pointer.
    EXPECT_EQ(MultiTaskingBase::RemoveWorkTask(task), 7);
    // The result 7 can still be asked for after the task has left its list, and a second time.
    EXPECT_EQ(MultiTaskingBase::WaitForCompletion(task), 7);
    EXPECT_TRUE(probe.WaitUntilDeleted(1));
    EXPECT_TRUE(NoTasksRegistered());
    loop.DestroyWindow(owner);
}

TEST(MultiTaskingBase, RemoveStopsAWorkTaskWaitingForItsStopEvent) {
    Probe probe;
    auto* task = new BodyTask(probe, UntilStopped);
    MultiTaskingBase::StartWorkTask(task);
    EXPECT_TRUE(task->PostItem(std::make_unique<Numbered>(1)));
    EXPECT_TRUE(task->PostItem(std::make_unique<Numbered>(2)));
    // A stop drops items still queued, so the removal has to wait until both are logged; earlier,
    // "item 2" could be missing.
    while (probe.Log().size() < 2) {
        std::this_thread::sleep_for(1ms);
    }
    MultiTaskingBase::RemoveWorkTask(task);
    EXPECT_EQ(probe.deleted, 1) << "closed means deleted";
    EXPECT_EQ(probe.Log(), (std::vector<std::string>{"item 1", "item 2", "stopped"}));
    EXPECT_TRUE(NoTasksRegistered());
}

TEST(MultiTaskingBase, UserTaskHandlesItemsAndMessagesOnItsThreadUntilRemoved) {
    Probe probe;
    std::atomic<int> itemsDeleted = 0;
    auto* task = new LoopTask(probe);
    MultiTaskingBase::StartUserTask(task);
    EXPECT_TRUE(task->PostCommand(40002, 0)) << "posting before the start is kept";
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(task->PostItem(std::make_unique<Numbered>(n, &itemsDeleted)));
    }
    EXPECT_TRUE(task->WaitUntilStarted());
    // The test waits for the start but not for the items. All three must still be logged before
    // "user ended", so the removal lets earlier posts be handled first.
    MultiTaskingBase::RemoveUserTask(task);

    EXPECT_EQ(probe.Log(), (std::vector<std::string>{"message 273 40002", "item 1", "item 2",
                                                     "item 3", "user ended"}));
    EXPECT_EQ(itemsDeleted, 3);
    EXPECT_EQ(probe.endTaskCalls, 1);
    EXPECT_EQ(probe.deleted, 1);
}

TEST(MultiTaskingBase, EndingTaskNotifiesItsOwnerTask) {
    Probe probe;
    auto* owner = new LoopTask(probe, "owner");
    MultiTaskingBase::StartUserTask(owner);
    ASSERT_TRUE(owner->WaitUntilStarted());
    auto* worker = new BodyTask(probe, [](BodyTask&) {});
    worker->SetOwnerTask(owner, 40003);
    MultiTaskingBase::StartWorkTask(worker);
    // The removal comes after the notice has arrived, or else the owner could end without having
    // logged it.
    while (probe.Log().empty()) {
        std::this_thread::sleep_for(1ms);
    }
    MultiTaskingBase::RemoveUserTask(owner);
    EXPECT_EQ(probe.Log(), (std::vector<std::string>{"message 273 40003", "owner ended"}));
    // The worker was never removed and deletes itself on its own thread, possibly after the owner
    // is gone, so the count of 2 is waited for.
    EXPECT_TRUE(probe.WaitUntilDeleted(2));
}

TEST(MultiTaskingBase, FailedStartEndsTheTaskAndReleasesItsWaiters) {
    Probe probe;
    MessageLoop& loop = MessageLoop::Current();
    platform::WindowHandle owner = loop.CreateWindow([](const Message&) {});
    MultiTaskingEvent gate;
    std::atomic<int> itemsDeleted = 0;

    class Failing : public LoopTask {
    public:
        Failing(Probe& probe, MultiTaskingEvent& gate) : LoopTask(probe), gate(gate) {}
        // Keeps the start pending until the test opens the gate, so that a PostItem can be caught
        // waiting for its outcome.
        bool StartTask() override {
            gate.WaitForState(INFINITE);
            return false;
        }
        MultiTaskingEvent& gate;
    };
    auto* task = new Failing(probe, gate);
    task->SetOwnerWindow(owner, 5);
    MultiTaskingBase::StartUserTask(task);
    std::atomic<pid_t> posterThread{0};
    auto poster = std::async(std::launch::async, [&] {
        posterThread = CurrentThreadId();
        return task->PostItem(std::make_unique<Numbered>(1, &itemsDeleted));
    });
    // Only with the poster blocked does the failing start have a waiter to release. posterThread
    // is 0 until the poster runs, and the 20 s limit the wait for one that never blocks.
    ASSERT_TRUE(WaitUntilThreadBlocks(posterThread, 20s));
    gate.SetState();

    EXPECT_FALSE(poster.get());
    // PostItem took ownership, so the refused item is deleted rather than left to the caller.
    EXPECT_EQ(itemsDeleted, 1);
    auto notification = NextMessage();
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->wParam, 5u);
    MultiTaskingBase::RemoveUserTask(task);
    EXPECT_TRUE(probe.WaitUntilDeleted(1));
    // A start hook that gives false is not followed by EndTask, though the owner is still
    // notified.
    EXPECT_EQ(probe.endTaskCalls, 0);
    EXPECT_TRUE(probe.Log().empty());
    loop.DestroyWindow(owner);
}

TEST(MultiTaskingBase, WindowThreadUserTaskStartsWithoutHoldingTheRegistry) {
    Probe probe;
    // A start hook that uses the registry, and one that fails: neither may hang the start.
    auto* starter = new WindowUserTask(probe, [&probe] {
        // StartWorkTask changes the registry from inside the hook. Were the registry locked by a
        // thread that waits for the hook to return, neither of the two could go on.
        auto* inner = new BodyTask(probe, [](BodyTask&) {});
        MultiTaskingBase::StartWorkTask(inner);
        return true;
    });
    ASSERT_EQ(MultiTaskingBase::StartCUserTask(starter), starter);
    // WindowUserTask declares no runtime class of its own, so the name reported is that of its
    // base.
    EXPECT_STREQ(starter->GetRuntimeClass()->className, "CMultiTaskingUserTask");
    EXPECT_STREQ(starter->GetRuntimeClass()->baseClass->className, "CWinThread");
    MultiTaskingBase::RemoveCUserTask(starter);

    auto* failing = new WindowUserTask(probe, [] { return false; });
    EXPECT_EQ(MultiTaskingBase::StartCUserTask(failing), nullptr);
    // Three tasks: starter, the inner one it started, and failing. Only starter came far enough to
    // log its end.
    EXPECT_TRUE(probe.WaitUntilDeleted(3));
    EXPECT_EQ(probe.Log(), std::vector<std::string>{"cuser ended"});
    EXPECT_TRUE(NoTasksRegistered());
}

TEST(MultiTaskingBase, RemovingATaskReleasesTakeEvent) {
    Probe probe;
    auto* task = new BodyTask(probe, UntilStopped);
    MultiTaskingBase::StartWorkTask(task);
    task->PostEvent(std::make_unique<Numbered>(8), 0, 0);
    EXPECT_TRUE(MultiTaskingBase::HasEvents());
    EXPECT_EQ(static_cast<Numbered&>(*MultiTaskingBase::TakeEvent()).number, 8);

    std::atomic<pid_t> takerThread{0};
    auto taker = std::async(std::launch::async, [&takerThread] {
        takerThread = CurrentThreadId();
        return MultiTaskingBase::TakeEvent();
    });
    ASSERT_TRUE(WaitUntilThreadBlocks(takerThread, 20s));
    MultiTaskingBase::RemoveWorkTask(task);
    // No event was posted since, so the removal itself ended the wait, with a null pointer.
    EXPECT_EQ(taker.get(), nullptr);
    MultiTaskingBase::ClearEvents();
}

// A body that waits only for its items, as an event task of a link does, ends on its removal:
// once blocked in TakeItem, and once with items still queued, which it drops.
TEST(MultiTaskingBase, RemovingAWorkTaskEndsItsWaitForItems) {
    for (const bool queued : {false, true}) {
        Probe probe;
        std::atomic<pid_t> bodyThread{0};
        // taking tells the test that the body runs, and release holds it back before its first
        // TakeItem, so that items can be queued before it looks for them.
        MultiTaskingEvent taking;
        MultiTaskingEvent release;
        auto* task = new BodyTask(probe, [&](BodyTask& running) {
            bodyThread = CurrentThreadId();
            taking.SetState();
            release.WaitForState(INFINITE);
            while (auto item = running.TakeItem()) {
                probe.Log("item " + std::to_string(static_cast<Numbered&>(*item).number));
            }
            probe.Log("ended");
        });
        MultiTaskingBase::StartWorkTask(task);
        ASSERT_TRUE(taking.WaitForState(20000));
        if (queued) {
            task->PostItem(std::make_unique<Numbered>(1));
            task->PostItem(std::make_unique<Numbered>(2));
        } else {
            release.SetState();
            ASSERT_TRUE(WaitUntilThreadBlocks(bodyThread, 20s));
        }
        // Run on another thread because the removal waits for the body to end, and in the queued
        // case the body is held until release is set below.
        auto removed =
            std::async(std::launch::async, [task] { MultiTaskingBase::RemoveWorkTask(task); });
        if (queued) {
            // The stop is asked for while the body still waits to take its items.
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            // Released before the stop request, the body could still take item 1 and log it; after
            // it, TakeItem gives null in spite of two queued items.
            while (!task->IsStopRequested() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            release.SetState();
        }
        ASSERT_EQ(removed.wait_for(20s), std::future_status::ready) << queued;
        EXPECT_EQ(probe.Log(), std::vector<std::string>{"ended"}) << queued;
        EXPECT_TRUE(NoTasksRegistered());
    }
}

TEST(MultiTaskingBase, EmptyRemovesTheKindsInOrder) {
    Probe probe;
    auto* user = new LoopTask(probe, "user");
    auto* work = new BodyTask(probe, UntilStopped);
    auto* cuser = new WindowUserTask(probe, [] { return true; });
    auto* cwork = new WindowWorkTask(probe);
    MultiTaskingBase::StartUserTask(user);
    MultiTaskingBase::StartWorkTask(work);
    MultiTaskingBase::StartCUserTask(cuser);
    MultiTaskingBase::StartCWorkTask(cwork);
    ASSERT_TRUE(user->WaitUntilStarted());

    MultiTaskingBase::Empty();
    // The log follows the order of removal, not of starting, which was user, work, cuser, cwork.
    // Each task must have ended before the next kind is stopped, or the entries could change
    // places.
    EXPECT_EQ(probe.Log(),
              (std::vector<std::string>{"cwork ended", "cuser ended", "user ended", "stopped"}));
    EXPECT_EQ(probe.deleted, 4);
    EXPECT_TRUE(NoTasksRegistered());
}

TEST(MultiTaskingBase, ThousandsOfStartAndRemoveCycles) {
    constexpr int kCyclesPerThread = 1000;
    Probe probe;
    auto cycles = [&probe] {
        // n % 4 picks the kind, so 1000 cycles start 250 of each.
        for (int n = 0; n < kCyclesPerThread; ++n) {
            switch (n % 4) {
                case 0:
                    MultiTaskingBase::RemoveWorkTask(
                        MultiTaskingBase::StartWorkTask(new BodyTask(probe, UntilStopped)));
                    break;
                case 1:
                    MultiTaskingBase::RemoveUserTask(
                        MultiTaskingBase::StartUserTask(new LoopTask(probe)));
                    break;
                case 2:
                    // Ends by itself, possibly before the removal looks for it.
                    MultiTaskingBase::RemoveWorkTask(
                        MultiTaskingBase::StartWorkTask(new BodyTask(probe, [](BodyTask&) {})));
                    break;
                default:
                    MultiTaskingBase::RemoveCUserTask(MultiTaskingBase::StartCUserTask(
                        new WindowUserTask(probe, [] { return true; })));
                    break;
            }
        }
    };
    std::thread other(cycles);
    cycles();
    other.join();
    // 2 * 1000 = 2000 tasks. The wait is for those that end by themselves: their removal may find
    // nothing and return before they are deleted.
    EXPECT_TRUE(probe.WaitUntilDeleted(2 * kCyclesPerThread)) << probe.deleted;
    EXPECT_TRUE(NoTasksRegistered());
}

TEST(MultiTaskingBase, TaskWhoseThreadCannotBeMadeIsDeletedAndReported) {
    Probe probe;
    // One full cycle and one error first: the sanitizers' type checks need descriptors of their
    // own the first time they meet a class, and there will be none left below.
    MultiTaskingBase::RemoveWorkTask(
        MultiTaskingBase::StartWorkTask(new BodyTask(probe, UntilStopped)));
    std::system_error(EMFILE, std::generic_category(), "warm-up").what();
    // Made while descriptors are still free, so that the error below comes from the start and not
    // from the constructor.
    auto* task = new BodyTask(probe, UntilStopped);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered, which a process may raise again up to the hard one; a low
    // value also keeps the number of fillers small.
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    // Opens until none is free: with 0 to 9 in use, the numbers 10 to 63 are filled and the next
    // open gives -1.
    for (int fd = open("/dev/null", O_RDONLY); fd >= 0; fd = open("/dev/null", O_RDONLY)) {
        filler.push_back(fd);
    }

    EXPECT_THROW(MultiTaskingBase::StartWorkTask(task), std::system_error);

    for (int fd : filler) {
        close(fd);
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    // The warm-up task and this one. The throwing start deleted its task, so the pointer must not
    // be used again.
    EXPECT_EQ(probe.deleted, 2);
    EXPECT_TRUE(NoTasksRegistered());
}

}  // namespace
