#include "network/statements/ListenerConnections.h"

#include "network/IpListenerTask.h"
#include "network/statements/MessageEventData.h"
#include "network/statements/ReplyChannel.h"
#include "network/statements/ReplyOutput.h"
#include "network/statements/WaitingMessages.h"
#include "platform/tasking/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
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

// Where a reply's bytes are to wait, memory first: the room left in memory, the rest on disk
// when all of it fits there (within the disk bound and never the last tenth of the free space,
// counting the run's own files as free), else all of it in memory, beyond the bound.
TEST(ReplyOutput, RepliesGoToMemoryThenToDiskWhenTheRestFitsThere) {
    struct Case {
        const char* name;
        std::int64_t free;
        std::int64_t before;
        std::int64_t bytes;
        IpOutputPlacement placement;
    };
    // A memory bound of 100 and a disk bound of 1000; the reply before went to memory.
    for (const Case& reply : {
             Case{"within memory", 1'000'000, 60, 40, {40, 0}},
             Case{"the rest on disk", 1'000'000, 60, 100, {40, 60}},
             Case{"memory full", 1'000'000, 100, 1000, {0, 1000}},
             Case{"beyond the disk bound", 1'000'000, 60, 1041, {1041, 0}},
             Case{"into the last tenth of the free space", 1000, 60, 941, {941, 0}},
             Case{"just out of the last tenth", 1000, 60, 940, {40, 900}},
             // The reply before waits on disk for 500: of the 600 free, 490 may be taken.
             Case{"the run's own files counted as free", 600, 600, 491, {491, 0}},
             Case{"within the tenth of what is free with them", 600, 600, 490, {0, 490}},
         }) {
        SCOPED_TRACE(reply.name);
        ReplyOutput output(ReplyOutput::Bounds{100, 1000, [free = reply.free] { return free; }});
        const int before = 0;
        const int placed = 0;
        output.Add(&before, reply.before);
        const std::int64_t onDisk = output.OnDisk();
        const IpOutputPlacement placement = output.Add(&placed, reply.bytes);
        EXPECT_EQ(placement.memory, reply.placement.memory);
        EXPECT_EQ(placement.disk, reply.placement.disk);
        EXPECT_EQ(output.InMemory(), reply.before + reply.bytes);
        EXPECT_EQ(output.OnDisk(), onDisk + static_cast<std::int64_t>(placement.disk));
        output.Remove(&placed);
        output.Remove(&before);
        EXPECT_EQ(output.InMemory(), 0);
        EXPECT_EQ(output.OnDisk(), 0);
    }
}

// REPLY waits only while its reply fits neither in memory nor on disk, and beyond the memory
// bound also until the replies placed on disk have reached their connections' files: room
// freed in either lets it go on, and a stop ends the wait for good.
TEST(ReplyOutput, WaitLastsOnlyWhileNeitherBoundHasRoom) {
    enum class Freed { kMemory, kDisk, kTaken, kStop };
    for (const Freed freed : {Freed::kMemory, Freed::kDisk, Freed::kTaken, Freed::kStop}) {
        SCOPED_TRACE(static_cast<int>(freed));
        // Where the reply before is not taken yet, the disk has room still: it is waited for
        // all the same, so that memory holds no more than the bound and one reply.
        const std::int64_t diskBound = freed == Freed::kTaken ? 2000 : 1000;
        ReplyOutput output(ReplyOutput::Bounds{100, diskBound, [] { return 1'000'000; }});
        const int onDisk = 0;
        // A connection's queue holds more than the memory bound.
        output.CountMemory(101);
        output.WaitForRoom(1000);
        output.Add(&onDisk, 1000);
        // Its connection has taken it: its queue counts what it keeps in the file.
        if (freed != Freed::kTaken) {
            output.CountDisk(1000);
            output.Remove(&onDisk);
        }
        std::atomic<pid_t> waiting{0};
        std::thread replying([&] {
            waiting = CurrentThreadId();
            output.WaitForRoom(10);
        });
        const bool blocked = WaitUntilThreadBlocks(waiting, std::chrono::seconds(10));
        switch (freed) {
            case Freed::kMemory:
                output.CountMemory(-1);
                break;
            case Freed::kDisk:
                output.CountDisk(-10);
                break;
            case Freed::kTaken:
                output.Remove(&onDisk);
                break;
            case Freed::kStop:
                output.Stop();
                break;
        }
        replying.join();
        EXPECT_TRUE(blocked);
    }
}

// The thread messages posted to the test's thread so far: each connection command as its id
// and command, each resume of accepting as 0 and the resume.
std::vector<std::pair<std::uint64_t, std::int64_t>> TakePosted() {
    std::vector<std::pair<std::uint64_t, std::int64_t>> posted;
    platform::Message message;
    while (platform::MessageLoop::Current().PeekMessage(message, true)) {
        if (message.message == IpConnectionTask::kCommandMessage) {
            posted.emplace_back(message.wParam, message.lParam);
        } else if (message.message == platform::WM_COMMAND) {
            posted.emplace_back(0, static_cast<std::int64_t>(message.wParam));
        }
    }
    return posted;
}

// Only the bound's count of messages wait for the script. Beyond, each connection waits for its
// turn, longest waiting first, and asking again keeps its place; the listeners hold their
// accepting until no connection waits. A turn given to a connection that ends passes on.
TEST(WaitingMessages, BeyondTheBoundConnectionsWaitTheirTurn) {
    platform::MessageLoop::Current();
    const platform::ThreadId here = platform::MessageLoop::CurrentThreadId();
    using Posted = std::vector<std::pair<std::uint64_t, std::int64_t>>;
    TakePosted();
    WaitingMessages messages(2);
    EXPECT_TRUE(messages.Admit({here, 1}));
    EXPECT_TRUE(messages.MayAccept(here));
    EXPECT_TRUE(messages.Admit({here, 2}));
    EXPECT_FALSE(messages.MayAccept(here));
    EXPECT_FALSE(messages.Admit({here, 3}));
    EXPECT_FALSE(messages.Admit({here, 4}));
    EXPECT_FALSE(messages.Admit({here, 3}));
    messages.Release();
    EXPECT_EQ(TakePosted(), (Posted{{3, WaitingMessages::kRoomCommand}}));
    messages.Forget(3);
    EXPECT_EQ(TakePosted(), (Posted{{4, WaitingMessages::kRoomCommand}}));
    EXPECT_FALSE(messages.MayAccept(here));
    EXPECT_TRUE(messages.Admit({here, 4}));
    EXPECT_EQ(messages.Count(), 2u);
    messages.Release();
    EXPECT_EQ(TakePosted(), (Posted{{0, IpListenerTask::kResumeAccepting}}));
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_TRUE(messages.MayAccept(here));
    EXPECT_TRUE(messages.Admit({here, 5}));
}

// A message counts among the waiting ones until the script takes it, or until it goes untaken;
// one whose connection has ended by the time the script takes it is not wanted, and counted as
// dropped.
TEST(MessageEventData, CountsAmongTheWaitingUntilTakenAndIsUnwantedOnceItsClientHasGone) {
    auto output = std::make_shared<ReplyOutput>();
    auto waiting = std::make_shared<WaitingMessages>(3);
    const auto event = [&](std::uint64_t id, bool gone) {
        EXPECT_TRUE(waiting->Admit({0, id}));
        auto channel = std::make_shared<ReplyChannel>(IpConnectionTask::Address{0, id}, output);
        if (gone) {
            channel->Cancel();
        }
        return std::make_unique<MessageEventData>(std::make_unique<IpConnectionData>(), "client", 1,
                                                  channel, waiting);
    };
    auto here = event(1, false);
    auto gone = event(2, true);
    event(3, false).reset();
    EXPECT_EQ(waiting->Count(), 2u);
    EXPECT_TRUE(here->IsStillWanted());
    EXPECT_FALSE(gone->IsStillWanted());
    EXPECT_EQ(waiting->Count(), 0u);
    EXPECT_EQ(waiting->TakeDropped(), 1u);
    here.reset();
    gone.reset();
    EXPECT_EQ(waiting->Count(), 0u);
}

// A reply counts from REPLY until its connection has taken it (its queue counts it then), or
// has ended; one that no connection takes counts for nothing.
TEST(ReplyChannel, ReplyCountsUntilItsConnectionIsDone) {
    auto output = std::make_shared<ReplyOutput>();
    const auto message = [] {
        auto lines = std::make_unique<IpConnectionData>();
        lines->AddText("twelve bytes");
        return lines;
    };
    ReplyChannel gone({0, 1}, output);
    EXPECT_FALSE(gone.Reply(message()));
    EXPECT_EQ(output->InMemory(), 0);
    EXPECT_FALSE(gone.Reply(message()));

    NoBackgroundEvents events;
    ListenerConnections connections(events, output);
    platform::MessageLoop::Current();
    const IpConnectionTask::Address here{platform::MessageLoop::CurrentThreadId(), 2};
    auto channel = std::make_shared<ReplyChannel>(here, connections.Output());
    ASSERT_TRUE(channel->Reply(message()));
    EXPECT_EQ(output->InMemory(), message()->GetEncodedSize());
    EXPECT_EQ(channel->GetPlacement().memory,
              static_cast<std::uint64_t>(message()->GetEncodedSize()));
    EXPECT_TRUE(channel->TakeReply());
    channel->Done();
    EXPECT_EQ(output->InMemory(), 0);
    ASSERT_TRUE(std::make_shared<ReplyChannel>(here, output)->Reply(message()));
    EXPECT_EQ(output->InMemory(), 0);
}

}  // namespace
