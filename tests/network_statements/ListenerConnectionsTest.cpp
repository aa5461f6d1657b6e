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

// REPLY waits only while the replies waiting to go out are beyond the bound, until enough of
// them have gone; a stop ends the wait for good.
TEST(ReplyOutput, WaitLastsOnlyWhileBeyondTheBound) {
    for (const bool stopping : {false, true}) {
        SCOPED_TRACE(stopping);
        ReplyOutput output(ReplyOutput::Bounds{100});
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

// Connections served on the test's thread, which answer the reply output's questions as clients
// that take their replies at the rates given (bytes a second) would, their replies begun as the
// connections were added: what each still holds, how its client has taken the reply, and
// whether the system holds bytes for it.
class ReplyingConnections {
public:
    struct Connection {
        std::int64_t bytes;
        std::int64_t rate;
        bool held;
        bool ended = false;
    };

    explicit ReplyingConnections(ReplyOutput& output) : output(output) {
        platform::MessageLoop::Current();
    }

    void Add(std::int64_t bytes, std::int64_t rate, bool held) {
        connections.push_back(Connection{bytes, rate, held});
        output.Add(&connections.back(),
                   {platform::MessageLoop::CurrentThreadId(), connections.size()}, bytes);
    }

    // Serves the connections until done says so, or for half a minute; the ids of those told to
    // end, in their order, each ended at once.
    std::vector<std::uint64_t> ServeUntil(const std::function<bool()>& done) {
        std::vector<std::uint64_t> ended;
        platform::MessageLoop& loop = platform::MessageLoop::Current();
        platform::Message message;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            if (!loop.PeekMessage(message, true)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (message.message != IpConnectionTask::kCommandMessage) {
                continue;
            }
            Connection& connection = connections.at(message.wParam - 1);
            if (message.lParam == ReplyOutput::kEndCommand) {
                ended.push_back(message.wParam);
                connection.ended = true;
                output.Remove(&connection);
            } else if (message.lParam == ReplyOutput::kProgressCommand && !connection.ended) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                TakingRate taking;
                taking.Start(start, 0, 0, start);
                taking.Note(std::chrono::steady_clock::now(),
                            static_cast<std::uint64_t>(seconds * connection.rate));
                // A client that takes its reply quickly soon leaves half of it to the system.
                const std::int64_t unsent = connection.rate > 100000 && seconds > 0.5
                                                ? connection.bytes / 2
                                                : connection.bytes;
                output.Report(&connection, unsent, taking, connection.held);
            }
        }
        return ended;
    }

private:
    ReplyOutput& output;
    std::deque<Connection> connections;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// While REPLY waits for room, the connections whose clients read nothing of the reply that lies
// in the system's buffer, and then those that take less than the least rate, are ended until
// the rest is within the bound; a client that keeps up is never ended, however large its reply,
// nor one whose reply has not reached the system. What a reply still holds is what counts: once
// the quick client's connection has handed over half of its reply, there is room.
TEST(ReplyOutput, OnlyClientsBelowTheLeastRateAreEnded) {
    ReplyOutput output(ReplyOutput::Bounds{
        100,
        TakingRate::Rule{1000, std::chrono::milliseconds(200), std::chrono::milliseconds(20), 10}});
    ReplyingConnections connections(output);
    connections.Add(80, 1000000, true);
    connections.Add(30, 100, true);
    connections.Add(20, 0, true);
    connections.Add(40, 0, false);
    std::atomic<bool> replied{false};
    std::thread replying([&] {
        output.WaitForRoom();
        replied = true;
    });
    const std::vector<std::uint64_t> ended = connections.ServeUntil([&] { return replied.load(); });
    // A wait that did not end in time ends now.
    output.Stop();
    replying.join();
    EXPECT_TRUE(replied);
    EXPECT_EQ(ended, (std::vector<std::uint64_t>{3, 2}));
    EXPECT_EQ(output.Waiting(), 40 + 40);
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
