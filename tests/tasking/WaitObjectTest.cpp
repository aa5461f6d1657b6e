/*
 * Exercises waits on one or several objects. WaitForMultiple takes an array of WaitObject pointers
 * and answers with the index of a signalled one, kWaitTimeout or kWaitFailed. Polls with a timeout
 * of 0 look at the state on the calling thread, while other cases set an event or write to a pipe
 * from a second thread. The arrays own nothing, so each object has to outlive the waits on it.
 */
#include "platform/tasking/WaitObject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/tasking/DescriptorWait.h"
#include "platform/tasking/EventObject.h"
#include "platform/tasking/WaitableTimer.h"
#include "support/BlockedThread.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds: 29.9 ms counts as 29, so a wait that ends early cannot pass
// for 30.
long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(WaitForMultiple, ReturnsTheLowestSignalledObject) {
    // The first argument chooses manual reset, the second the starting state; all three start
    // unsignalled.
    EventObject first(true, false), second(true, false), third(true, false);
    std::array<WaitObject*, 3> objects{&first, &second, &third};
    second.Set();
    EXPECT_EQ(WaitForMultiple(objects, 0), 1);
    first.Set();
    EXPECT_EQ(WaitForMultiple(objects, INFINITE), 0);
    EXPECT_TRUE(second.Wait(0)) << "a manual-reset event stays signalled";
}

TEST(WaitForMultiple, ClearsTheAutoResetEventItReturns) {
    EventObject automatic(false, true);
    std::array<WaitObject*, 1> objects{&automatic};
    EXPECT_EQ(WaitForMultiple(objects, 0), 0);
    // The wait above consumed the signal, so neither the event itself nor a second wait on the
    // list finds one.
    EXPECT_FALSE(automatic.Wait(0));
    EXPECT_EQ(WaitForMultiple(objects, 0), kWaitTimeout);
}

TEST(WaitForMultiple, WakesWhenAnotherThreadSets) {
    EventObject stop(true, false), item(false, false);
    std::array<WaitObject*, 2> objects{&stop, &item};
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        item.Set();
    });
    EXPECT_EQ(WaitForMultiple(objects, INFINITE), 1);
    setter.join();
}

TEST(WaitForMultiple, OneSetOfAnAutoResetEventReleasesOneWaiter) {
    EventObject automatic(false, false);
    std::array<std::atomic<pid_t>, 2> waiters{};
    auto wait = [&](int waiter) {
        waiters[waiter] = CurrentThreadId();
        std::array<WaitObject*, 1> objects{&automatic};
        // The timeout is finite because one waiter is never released; its get() would otherwise
        // hang.
        return WaitForMultiple(objects, 2000);
    };
    auto a = std::async(std::launch::async, wait, 0);
    auto b = std::async(std::launch::async, wait, 1);
    // Both waiters must be blocked before the Set, so that they really compete for its one signal.
    ASSERT_TRUE(WaitUntilThreadBlocks(waiters[0], 20s));
    ASSERT_TRUE(WaitUntilThreadBlocks(waiters[1], 20s));
    automatic.Set();
    // 0 is the index of the only object, so the sum counts released waiters.
    int released = (a.get() == 0) + (b.get() == 0);
    EXPECT_EQ(released, 1);
}

// The waiter that a Set releases may destroy the event at once, while Set is still at work.
// A waiter that tests the state over and over takes the lock the moment Set lets it go.
TEST(EventObject, AReleasedWaiterMayDestroyTheEventAtOnce) {
    for (int round = 0; round < 400; ++round) {
        // Rounds repeat by four: 0 and 2 poll a manual-reset event, 1 polls an auto-reset one and
        // 3 blocks on an auto-reset one.
        auto event = std::make_unique<EventObject>(round % 2 == 0, false);
        EventObject* shared = event.get();
        const bool polls = round % 4 != 3;
        std::atomic<bool> started{false};
        std::thread waiter([owned = std::move(event), polls, &started]() mutable {
            started = true;
            if (polls) {
                while (!owned->Wait(0)) {
                }
            } else {
                owned->Wait(INFINITE);
            }
            owned.reset();
        });
        while (polls && !started) {
            std::this_thread::yield();
        }
        // The waiter now owns the event and may delete it during this call, so `shared` must not
        // be used afterwards.
        shared->Set();
        waiter.join();
    }
}

TEST(WaitForMultiple, TimesOutAfterTheGivenTime) {
    EventObject never(true, false);
    std::array<WaitObject*, 1> objects{&never};
    auto start = Clock::now();
    EXPECT_EQ(WaitForMultiple(objects, 30), kWaitTimeout);
    EXPECT_GE(MillisecondsSince(start), 30);
}

TEST(WaitForMultiple, FailsOnBadLists) {
    DescriptorWait closed(-1);
    std::array<WaitObject*, 1> invalid{&closed};
    EXPECT_EQ(WaitForMultiple(invalid, 0), kWaitFailed);
    EXPECT_EQ(WaitForMultiple({}, 0), kWaitFailed);
    EventObject event(true, true);
    // One pointer more than the limit. The event is signalled, so an accepted list would give 0.
    std::array<WaitObject*, kMaximumWaitObjects + 1> tooMany;
    tooMany.fill(&event);
    EXPECT_EQ(WaitForMultiple(tooMany, 0), kWaitFailed);
}

TEST(WaitForMultiple, CombinesEventsTimersAndSockets) {
    EventObject stop(true, false);
    WaitableTimer timer;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    DescriptorWait readable(pipeEnds[0]);
    std::array<WaitObject*, 3> objects{&stop, &timer, &readable};

    auto start = Clock::now();
    timer.Set(30, 0);
    EXPECT_EQ(WaitForMultiple(objects, 1000), 1);
    long elapsed = MillisecondsSince(start);
    EXPECT_GE(elapsed, 30);
    EXPECT_LT(elapsed, 900);  // late only by what a loaded machine adds
    EXPECT_EQ(WaitForMultiple(objects, 0), kWaitTimeout) << "a fired one-shot timer is consumed";

    std::thread writer([&] {
        std::this_thread::sleep_for(20ms);
        ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
    });
    EXPECT_EQ(WaitForMultiple(objects, 1000), 2);
    writer.join();

    timer.Set(10, 0);
    timer.Cancel();
    // The byte was never read, so the pipe is still readable and would end the wait with 2. Only
    // `stop` and the timer are passed, and 40 ms outlasts the cancelled 10.
    EXPECT_EQ(WaitForMultiple(std::span(objects).first(2), 40), kWaitTimeout);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
}  // namespace platform
