#include "foundation/ExecutionCancel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(ExecutionCancel, ACancelBeforeTheRunSkipsItAndOpenDropsIt) {
    ExecutionCancel cancel;
    int deliveries = 0;
    EXPECT_TRUE(cancel.Cancel([&] { ++deliveries; }));
    bool executed = false;
    EXPECT_FALSE(cancel.Execute([&] { executed = true; }));
    EXPECT_FALSE(executed);
    EXPECT_EQ(deliveries, 0);

    cancel.Open();
    EXPECT_TRUE(cancel.Execute([&] { executed = true; }));
    EXPECT_TRUE(executed);
    // The run has ended: a late cancel is not kept for a run that is not opened.
    cancel.Cancel([&] { ++deliveries; });
    EXPECT_TRUE(cancel.Execute([] {}));
    EXPECT_EQ(deliveries, 0);
}

// The run ignores the first deliveries, as an engine still setting up does; the cancel keeps
// coming until the run takes one and returns.
TEST(ExecutionCancel, ACancelIsRepeatedUntilTheRunReturns) {
    ExecutionCancel cancel;
    std::atomic<int> deliveries{0};
    std::atomic<bool> ended{false};
    std::thread canceller;
    EXPECT_TRUE(cancel.Execute([&] {
        canceller = std::thread([&] { ended = cancel.Cancel([&] { ++deliveries; }); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (deliveries.load() < 3 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }));
    canceller.join();
    EXPECT_GE(deliveries.load(), 3);
    EXPECT_TRUE(ended.load());
}

}  // namespace
