#include "network/statements/ListenerConnections.h"

#include "network/statements/ReplyChannel.h"
#include "network/statements/ReplyOutput.h"
#include "platform/tasking/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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

// REPLY waits only while the replies waiting to go out are beyond the bound, until enough of
// them have gone; a stop ends the wait for good.
TEST(ReplyOutput, WaitLastsOnlyWhileBeyondTheBound) {
    for (const bool stopping : {false, true}) {
        SCOPED_TRACE(stopping);
        ReplyOutput output(100);
        output.Add(100);
        output.WaitForRoom();
        output.Add(1);
        std::atomic<pid_t> waiting{0};
        std::thread replying([&] {
            waiting = CurrentThreadId();
            output.WaitForRoom();
        });
        const bool blocked = WaitUntilThreadBlocks(waiting, std::chrono::seconds(10));
        if (stopping) {
            output.Stop();
        } else {
            output.Remove(1);
        }
        replying.join();
        EXPECT_TRUE(blocked);
    }
}

// A reply counts from REPLY until its connection is done with it; one that no connection takes
// counts for nothing.
TEST(ReplyChannel, ReplyCountsUntilItsConnectionIsDone) {
    auto output = std::make_shared<ReplyOutput>();
    const auto message = [] {
        auto lines = std::make_unique<IpConnectionData>();
        lines->AddText("twelve bytes");
        return lines;
    };
    ReplyChannel gone({0, 1}, output);
    EXPECT_FALSE(gone.Reply(message()));
    EXPECT_EQ(output->Waiting(), 0);
    EXPECT_FALSE(gone.Reply(message()));

    NoBackgroundEvents events;
    ListenerConnections connections(events, output);
    platform::MessageLoop::Current();
    const IpConnectionTask::Address here{platform::MessageLoop::CurrentThreadId(), 2};
    auto channel = std::make_shared<ReplyChannel>(here, connections.Output());
    ASSERT_TRUE(channel->Reply(message()));
    EXPECT_EQ(output->Waiting(), message()->GetEncodedSize());
    EXPECT_TRUE(channel->TakeReply());
    channel->Done();
    EXPECT_EQ(output->Waiting(), 0);
    ASSERT_TRUE(std::make_shared<ReplyChannel>(here, output)->Reply(message()));
    EXPECT_EQ(output->Waiting(), 0);
}

}  // namespace
