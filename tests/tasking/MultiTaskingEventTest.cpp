/*
 * Runs the two event wrappers and the lock through SetState, WaitForState and TestState. One
 * template checks both events, which differ in whether a successful wait clears the state. Where a
 * waiter must be released by destruction, it runs in std::async and the test goes on once that
 * thread blocks.
 */
#include "foundation/MultiTaskingEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/MultiTaskingAutoEvent.h"
#include "foundation/MultiTaskingLock.h"
#include "support/BlockedThread.h"

namespace {

using namespace std::chrono_literals;
using platform::INFINITE;

// staysSignalled is the state after one SetState and one successful wait: true for
// MultiTaskingEvent, false for MultiTaskingAutoEvent, whose wait uses the signal up.
template <typename Event>
void ExpectWaitsOfZero(bool staysSignalled) {
    Event event;
    EXPECT_FALSE(event.WaitForState(0)) << "created clear";
    EXPECT_FALSE(event.TestState());
    event.SetState();
    EXPECT_TRUE(event.WaitForState(0));
    EXPECT_EQ(event.TestState(), staysSignalled);
    event.SetState();
    event.ResetState();
    EXPECT_FALSE(event.TestState());
}

TEST(MultiTaskingEvent, WaitsOfZeroKeepOrClearTheState) {
    ExpectWaitsOfZero<MultiTaskingEvent>(true);
    ExpectWaitsOfZero<MultiTaskingAutoEvent>(false);
}

TEST(MultiTaskingEvent, DestroyingTheEventReleasesItsWaiter) {
    auto event = std::make_unique<MultiTaskingEvent>();
    std::atomic<pid_t> waiterThread{0};
    // The raw pointer is copied, since reset() changes event itself while this thread is still
    // using the object.
    auto waiter = std::async(std::launch::async, [&, raw = event.get()] {
        waiterThread = CurrentThreadId();
        return raw->WaitForState(INFINITE);
    });
    ASSERT_TRUE(WaitUntilThreadBlocks(waiterThread, 20s));
    event.reset();
    EXPECT_TRUE(waiter.get());
}

TEST(MultiTaskingEvent, AttachedWrapperSharesTheEventButNeverSignalsIt) {
    MultiTaskingEvent owner;
    {
        MultiTaskingEvent attached(owner);
        EXPECT_FALSE(owner.TestState()) << "copying does not signal";
        attached.SetState();
        EXPECT_TRUE(owner.TestState());
        owner.ResetState();
    }
    EXPECT_FALSE(owner.TestState()) << "an attached wrapper's destruction leaves the event alone";

    MultiTaskingAutoEvent target;
    MultiTaskingAutoEvent source;
    auto oldHandle = target.GetHandle();
    // Assignment makes target share source's event; oldHandle shows that it had one of its own
    // before.
    target = source;
    EXPECT_EQ(target.GetHandle(), source.GetHandle());
    EXPECT_NE(oldHandle, source.GetHandle());
}

TEST(MultiTaskingLock, ExcludesEveryOtherHolder) {
    MultiTaskingLock lock;
    // Plain variables, with the lock as their only protection. Two threads inside at once could
    // trip the check of inside or lose an increment of the 4 * 5000 = 20000.
    long counter = 0;
    bool inside = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int n = 0; n < 5000; ++n) {
                ASSERT_TRUE(lock.WaitForState(INFINITE));
                ASSERT_FALSE(inside);
                inside = true;
                ++counter;
                inside = false;
                lock.SetState();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 20000);

    ASSERT_TRUE(lock.WaitForState(INFINITE));
    auto other = std::async(std::launch::async, [&] { return lock.WaitForState(20); });
    EXPECT_FALSE(other.get()) << "a held lock is not taken within the time";
    lock.SetState();
    EXPECT_TRUE(lock.WaitForState(0));
    lock.SetState();
}

}  // namespace
