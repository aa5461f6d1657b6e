#include "network/statements/ListenerConnections.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "language/TestLanguage.h"
#include "support/BlockedThread.h"

namespace {

// The end of a run waits for its open connections; the last one to end lets it go on at once,
// long before the wait's limit.
TEST(ListenerConnections, ShutReturnsWhenTheLastConnectionEnds) {
    NoBackgroundEvents events;
    ListenerConnections connections(events);
    const IpConnectionTask::Address connection{0, 1};
    ASSERT_TRUE(connections.Add(connection));

    std::atomic<pid_t> shutting{0};
    std::chrono::steady_clock::duration shutTook{};
    std::thread shutter([&] {
        shutting = CurrentThreadId();
        const auto start = std::chrono::steady_clock::now();
        connections.Shut(std::chrono::seconds(20));
        shutTook = std::chrono::steady_clock::now() - start;
    });
    const bool blocked = WaitUntilThreadBlocks(shutting, std::chrono::seconds(10));
    connections.Remove(connection);
    shutter.join();
    ASSERT_TRUE(blocked);
    EXPECT_LT(shutTook, std::chrono::seconds(10));
    EXPECT_FALSE(connections.Add({0, 2}));
}

}  // namespace
