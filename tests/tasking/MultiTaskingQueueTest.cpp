/*
 * Uses MultiTaskingQueue as a hand-over between threads: Put gives an item away, Take returns the
 * oldest or waits for one, and Wake or the queue's destruction ends a waiting Take with no item.
 * Numbered items show the order, and a counter shared with them shows when the queue deletes what
 * it still owns.
 */
#include "foundation/MultiTaskingQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/tasking/WaitObject.h"
#include "support/BlockedThread.h"
#include "support/NumberedItem.h"

namespace {

using namespace std::chrono_literals;

std::unique_ptr<ListItem> Item(int number, std::atomic<int>* deletions = nullptr) {
    return std::make_unique<Numbered>(number, deletions);
}

// -1 stands for no item, so the tests number their items from 0 up.
int NumberOf(const std::unique_ptr<ListItem>& item) {
    return item ? static_cast<const Numbered&>(*item).number : -1;
}

TEST(MultiTaskingQueue, ItemsComeOutInOrderAndAnEmptyQueueWaitsForAPut) {
    MultiTaskingQueue queue;
    queue.Put(Item(1));
    queue.Put(Item(2));
    EXPECT_TRUE(queue.HasItems());
    EXPECT_EQ(NumberOf(queue.Take()), 1);
    EXPECT_EQ(NumberOf(queue.Take()), 2);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.HasItems());

    auto third = std::async(std::launch::async, [&] { return NumberOf(queue.Take()); });
    // A Take that returned from the empty queue would be ready within the 30 ms.
    EXPECT_EQ(third.wait_for(30ms), std::future_status::timeout);
    queue.Put(Item(3));
    EXPECT_EQ(third.get(), 3);
}

TEST(MultiTaskingQueue, WakeReleasesATakeWithoutAnItem) {
    MultiTaskingQueue queue;
    std::atomic<pid_t> takerThread{0};
    auto blocked = std::async(std::launch::async, [&] {
        takerThread = CurrentThreadId();
        return NumberOf(queue.Take());
    });
    ASSERT_TRUE(WaitUntilThreadBlocks(takerThread, 20s));
    queue.Wake();
    EXPECT_EQ(blocked.get(), -1);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.HasItems()) << "not_empty is clear again";

    queue.Wake();
    EXPECT_EQ(NumberOf(queue.Take()), -1) << "a Wake with nobody waiting releases the next Take";

    // A Take that finds an item leaves the wake alone; the next Take that has to wait clears it
    // and still returns the item that ends its wait.
    queue.Wake();
    queue.Put(Item(4));
    EXPECT_EQ(NumberOf(queue.Take()), 4);
    auto waiting = std::async(std::launch::async, [&] { return NumberOf(queue.Take()); });
    // The wake from above is still pending. A Take that ended on it would be ready at once with
    // -1; the timeout shows that it went on waiting.
    EXPECT_EQ(waiting.wait_for(30ms), std::future_status::timeout);
    queue.Put(Item(5));
    EXPECT_EQ(waiting.get(), 5);
}

TEST(MultiTaskingQueue, ClearAndDestructionDeleteQueuedItems) {
    std::atomic<int> deletions = 0;
    {
        MultiTaskingQueue queue;
        for (int n = 0; n < 3; ++n) {
            queue.Put(Item(n, &deletions));
        }
        queue.Clear();
        EXPECT_EQ(deletions, 3);
        EXPECT_FALSE(queue.HasItems());
        // Put in after Clear, so the fourth deletion is the destructor's: 3 + 1 = 4.
        queue.Put(Item(9, &deletions));
    }
    EXPECT_EQ(deletions, 4);
}

TEST(MultiTaskingQueue, DestroyingTheQueueReleasesAWaitingTake) {
    auto queue = std::make_unique<MultiTaskingQueue>();
    std::atomic<pid_t> takerThread{0};
    auto taker = std::async(std::launch::async, [&takerThread, raw = queue.get()] {
        takerThread = CurrentThreadId();
        return NumberOf(raw->Take());
    });
    ASSERT_TRUE(WaitUntilThreadBlocks(takerThread, 20s));
    queue.reset();
    EXPECT_EQ(taker.get(), -1);
}

TEST(MultiTaskingQueue, ItemsOfManyProducersKeepEachProducersOrder) {
    constexpr int kProducers = 4;
    constexpr int kEach = 2000;
    MultiTaskingQueue queue;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int n = 0; n < kEach; ++n) {
                // The number holds producer and position: item 5 of producer 2 is 2 * 2000 + 5 =
                // 4005, and 4005 / 2000 gives back 2, 4005 % 2000 gives 5.
                queue.Put(Item(p * kEach + n));
            }
        });
    }
    std::array<int, kProducers> next{};
    std::array<platform::WaitObject*, 1> handle{queue.GetItemEventHandle()};
    for (int taken = 0; taken < kProducers * kEach; ++taken) {
        // 0 is the index of the only handle. This thread is the only taker, so after the signal
        // Take finds an item at once, and a lost signal fails at the limit of 5000 instead of
        // hanging.
        ASSERT_EQ(platform::WaitForMultiple(handle, 5000), 0);
        int number = NumberOf(queue.Take());
        int producer = number / kEach;
        ASSERT_EQ(number % kEach, next[producer]++);
    }
    for (auto& producer : producers) {
        producer.join();
    }
    EXPECT_FALSE(queue.HasItems());
}

}  // namespace
