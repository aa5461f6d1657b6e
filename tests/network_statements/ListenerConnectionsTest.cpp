#include "network/statements/ListenerConnections.h"

#include "network/statements/ReplyChannel.h"
#include "network/statements/ReplyOutput.h"
#include "platform/tasking/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "language/TestLanguage.h"
#include "support/BlockedThread.h"

namespace {

// The end of a run finishes its open connections and waits for them; the last one to end lets
// it go on at once.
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
        connections.Shut();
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
        ReplyOutput output(100, std::chrono::minutes(10));
        const IpConnectionTask::Address connection{0, 1};
        const int first = 0;
        const int second = 0;
        output.Add(&first, connection, 100);
        output.WaitForRoom();
        output.Add(&second, connection, 1);
        std::atomic<pid_t> waiting{0};
        std::thread replying([&] {
            waiting = CurrentThreadId();
            output.WaitForRoom();
        });
        const bool blocked = WaitUntilThreadBlocks(waiting, std::chrono::seconds(10));
        if (stopping) {
            output.Stop();
        } else {
            output.Remove(&second);
        }
        replying.join();
        EXPECT_TRUE(blocked);
    }
}

// REPLY does not wait for slow clients beyond the room wait: each time it passes, the connection
// with the largest reply still counted is told to end (once), until the replies are within the
// bound again.
TEST(ReplyOutput, TheLargestReplyIsGivenUpWhenTheRoomWaitPasses) {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    const platform::ThreadId here = platform::MessageLoop::CurrentThreadId();
    ReplyOutput output(100, std::chrono::milliseconds(50));
    const int small = 0;
    const int large = 0;
    const int middle = 0;
    output.Add(&small, {here, 1}, 10);
    output.Add(&large, {here, 2}, 80);
    output.Add(&middle, {here, 3}, 30);
    std::atomic<bool> replied{false};
    std::thread replying([&] {
        output.WaitForRoom();
        replied = true;
    });
    std::vector<std::uint64_t> ended;
    platform::Message message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ended.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        if (!loop.PeekMessage(message, true)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (message.message == IpConnectionTask::kCommandMessage &&
            message.lParam == ReplyOutput::kEndCommand) {
            ended.push_back(message.wParam);
            // The first connection told keeps its reply for a while: the next is told too.
            if (ended.size() == 2) {
                output.Remove(&middle);
            }
        }
    }
    replying.join();
    EXPECT_TRUE(replied);
    EXPECT_EQ(ended, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(output.Waiting(), 90);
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
