/*
 * Drives a broker over loopback sockets and checks, message by message, how it routes calls and
 * replies, holds and times out requests, and closes peers that break the protocol. The BrokerTest
 * cases get a running broker and its clock from the fixture, while LoggingBroker leaves the start
 * to the tests of ports and stopping. The last test works on a connection list directly, without a
 * running broker. Where the order of events matters, a test first blocks on a received message or
 * a log line and only then makes its next move or advances the clock.
 */
#include "network/BrokerFixture.h"
#include "network/IpSimpleConnectionServer.h"
#include "network/service/BrokerConnectionList.h"
#include "network/service/User.h"
#include "support/LiveHeapBytes.h"

namespace {

TEST_F(BrokerTest, ForwardsACallAndRoutesTheReplyBack) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "pw", {"in"});
    std::unique_ptr<BrokerWirePeer> caller = Call("svc", "pw", 15, {"a", "b"});
    // The provider sees neither the word CALL nor the name, password and wait: it gets the
    // variables, and the caller's address is added at the end.
    EXPECT_EQ(Received(*provider), (Strings{"1", "in", "a", "b", "-1", "127.0.0.1"}));
    Reply(*provider, "z");
    EXPECT_EQ(Received(*caller), (Strings{"OK", "1", "out", "z", "-1"}));
    EXPECT_TRUE(WaitForLog("service 'svc' called"));
    EXPECT_TRUE(WaitForLog("service 'svc' reply received"));

    // After the after-reply Long 0 the same connection serves the next call.
    std::unique_ptr<BrokerWirePeer> second = Call("svc", "pw", 15, {});
    EXPECT_EQ(Received(*provider), (Strings{"1", "in", "-1", "127.0.0.1"}));
}

// Two calls and a status request are held while nobody serves "late"; the sign-on then sets all
// three going.
TEST_F(BrokerTest, ACallWaitsForAProviderThatSignsOnLater) {
    std::unique_ptr<BrokerWirePeer> first = Call("late", "", 15, {"1"});
    std::unique_ptr<BrokerWirePeer> second = Call("late", "", 15, {"2"});
    std::unique_ptr<BrokerWirePeer> status = Status("late", "");
    std::unique_ptr<BrokerWirePeer> provider = SignOn("late", "", {"in", "x"});
    // The oldest call goes first; the status request is answered in the same pass.
    EXPECT_EQ(Received(*provider), (Strings{"1", "in", "1", "-1", "127.0.0.1"}));
    // WAITING, because the first call has already taken the provider when the status is answered.
    EXPECT_EQ(Received(*status), (Strings{"OK", "WAITING", "2", "in", "x"}));
    // Frees the provider: its after-reply 0 lets the second call, held until now, go out on the
    // same connection.
    Reply(*provider, "r1");
    EXPECT_EQ(Received(*first), (Strings{"OK", "1", "out", "r1", "-1"}));
    EXPECT_EQ(Received(*provider), (Strings{"1", "in", "2", "-1", "127.0.0.1"}));
}

TEST_F(BrokerTest, StatusTellsAReadyProviderFromABusyOne) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "pw", {"a", "b"});
    std::unique_ptr<BrokerWirePeer> other = SignOn("other", "pw", {"c"});
    EXPECT_EQ(Received(*Status("svc", "pw")), (Strings{"OK", "OK", "2", "a", "b"}));
    std::unique_ptr<BrokerWirePeer> caller = Call("svc", "pw", 15, {});
    // The four elements are 1, "in", -1 and the address. Reading them shows that the provider has
    // the call before the next status is asked; without this the answer could still be OK.
    EXPECT_EQ(Received(*provider).size(), 4U);
    EXPECT_EQ(Received(*Status("svc", "pw")), (Strings{"OK", "WAITING", "2", "a", "b"}));
}

// Anyone who reaches the provider port may sign on with a million names (within the bounds of
// one message): the broker keeps them at a few bytes beside each name's own.
TEST_F(BrokerTest, KeepsTheNamesOfALargeSignOnCompactly) {
    constexpr int32_t kNames = 250 * 1000;
    constexpr int kAnswerWaitMs = 60000;
    constexpr size_t kMostBytesPerName = 20;
    IpConnectionData signOn;
    signOn << kSignOnTag << "many"
           << "" << kNames;
    for (int32_t index = 0; index < kNames; ++index) {
        // One-letter names keep the text itself small, so the bookkeeping around it dominates the
        // measurement. The different last name shows later that the list was kept to its end.
        signOn << (index == kNames - 1 ? "z" : "v");
    }
    auto provider = std::make_unique<BrokerWirePeer>(ServiceConnectionSocket::kProviderLinkKey);
    ASSERT_TRUE(provider->Connect(serverPort));
    // signOn is already built here, so it counts in both measurements and cancels out. What is
    // still held afterwards must stay below 250,000 * 20 = 5,000,000 bytes.
    const size_t before = LiveHeapBytes();
    provider->Send(signOn);
    ASSERT_TRUE(WaitForLog("service 'many' connected"));
    // The broker reads one message after the other: once a later sign-on is in, the large one's
    // message is gone and only what the provider keeps is left.
    std::unique_ptr<BrokerWirePeer> later = SignOn("later", "");
    EXPECT_LT(LiveHeapBytes() - before, kNames * kMostBytesPerName);

    std::unique_ptr<IpConnectionData> answer = Status("many", "")->Receive(kAnswerWaitMs);
    ASSERT_TRUE(answer != nullptr);
    const Strings status = Elements(*answer);
    // "OK", the state and the count come before the names, 250,003 elements in all. The check is
    // fatal because the lines below index into the list.
    ASSERT_EQ(status.size(), 3U + kNames);
    EXPECT_EQ(status[2], std::to_string(kNames));
    EXPECT_EQ(status[3], "v");
    EXPECT_EQ(status.back(), "z");
}

// The count comes from the network: a negative one gives no names, and a name that is not a
// text reads as an empty one.
TEST_F(BrokerTest, TakesOnlyTheNamesASignOnCarries) {
    struct Case {
        const char* service;
        int32_t count;
        Strings status;
    };
    // The three sign-ons carry the same elements, "a", the Long 7 and "b", and differ only in name
    // and count: -2 takes none, 5 ends at the three that are there with 7 as an empty name, and 1
    // leaves the last two unread.
    const Case cases[] = {
        {"negative", -2, {"OK", "OK", "0"}},
        {"short", 5, {"OK", "OK", "3", "a", "", "b"}},
        {"long", 1, {"OK", "OK", "1", "a"}},
    };
    std::vector<std::unique_ptr<BrokerWirePeer>> providers;
    for (const Case& signOnCase : cases) {
        providers.push_back(
            std::make_unique<BrokerWirePeer>(ServiceConnectionSocket::kProviderLinkKey));
        ASSERT_TRUE(providers.back()->Connect(serverPort));
        IpConnectionData signOn;
        signOn << kSignOnTag << signOnCase.service << "" << signOnCase.count << "a" << int32_t{7}
               << "b";
        providers.back()->Send(signOn);
        // Needs no wait for the sign-on's log line: a status request that arrives first is held
        // until the service signs on.
        EXPECT_EQ(Received(*Status(signOnCase.service, "")), signOnCase.status)
            << signOnCase.service;
    }
}

TEST_F(BrokerTest, TwoProvidersOfOneNameShareTheCalls) {
    std::unique_ptr<BrokerWirePeer> older = SignOn("svc", "pw");
    std::unique_ptr<BrokerWirePeer> newer = SignOn("svc", "pw");
    std::unique_ptr<BrokerWirePeer> first = Call("svc", "pw", 15, {"1"});
    // With both providers free, the one that signed on last gets the call; the second call goes to
    // the older one because the newer is still busy.
    EXPECT_EQ(Received(*newer), (Strings{"1", "in", "1", "-1", "127.0.0.1"}));
    std::unique_ptr<BrokerWirePeer> second = Call("svc", "pw", 15, {"2"});
    EXPECT_EQ(Received(*older), (Strings{"1", "in", "2", "-1", "127.0.0.1"}));
    // The replies come in the opposite order to the calls, so a broker that paired them by age
    // would give both callers the wrong text.
    Reply(*older, "from older");
    Reply(*newer, "from newer");
    EXPECT_EQ(Received(*first), (Strings{"OK", "1", "out", "from newer", "-1"}));
    EXPECT_EQ(Received(*second), (Strings{"OK", "1", "out", "from older", "-1"}));
}

TEST_F(BrokerTest, MatchesNameAndPasswordExactly) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("Svc", "pw");
    // Signs on by hand, since SignOn always sends a name, a password and a count.
    auto bare = std::make_unique<BrokerWirePeer>(ServiceConnectionSocket::kProviderLinkKey);
    ASSERT_TRUE(bare->Connect(serverPort));
    IpConnectionData ready;
    ready << kBareReadyTag;
    bare->Send(ready);
    // Neither "svc" nor a wrong password reaches "Svc"; the empty name reaches the bare one.
    std::unique_ptr<BrokerWirePeer> wrongCase = Call("svc", "pw", 15, {});
    std::unique_ptr<BrokerWirePeer> wrongPassword = Call("Svc", "PW", 15, {});
    std::unique_ptr<BrokerWirePeer> empty = Call("", "", 15, {"e"});
    EXPECT_EQ(Received(*bare), (Strings{"1", "in", "e", "-1", "127.0.0.1"}));
    // Nothing may come, so this waits out its 300 ms. It stands after the delivery of the empty
    // name's call, which was sent after the two wrong ones.
    EXPECT_EQ(provider->Receive(300), nullptr);
}

TEST_F(BrokerTest, TimesOutRequestsThatNoProviderServes) {
    std::unique_ptr<BrokerWirePeer> silent = Greet();
    std::unique_ptr<BrokerWirePeer> unknown = Status("nobody", "");
    std::unique_ptr<BrokerWirePeer> patient = Call("nobody", "", 100, {});
    // The clock goes from 1000 to 1021: past the time allowed to a caller that only greeted and to
    // a status request, but short of the 100 seconds the call asked for.
    now += 21;
    EXPECT_EQ(Received(*silent), Strings{"ERROR timed out"});
    EXPECT_TRUE(silent->WaitForClose());
    EXPECT_EQ(Received(*unknown), Strings{"ERROR timed out"});
    // Both callers come from the same address and log the same line, hence the count of two.
    EXPECT_TRUE(WaitForLog("client 127.0.0.1 timed out", 2));
    // The call asked for 100 seconds from its arrival, before or after the clock moved.
    EXPECT_EQ(patient->Receive(300), nullptr);
    // The clock is now 1221, past 1100 and also past 1121, the call's limit if it arrived only
    // after the first move.
    now += 200;
    EXPECT_EQ(Received(*patient), Strings{"ERROR timed out"});
}

TEST_F(BrokerTest, ACallerTimedOutWhileServedTakesItsProviderAlong) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("slow", "");
    std::unique_ptr<BrokerWirePeer> caller = Call("slow", "", 5, {});
    EXPECT_EQ(Received(*provider).size(), 4U);
    // Moves to 1006, past the call's 5 seconds, and only after the provider has received the
    // request; earlier, the call could time out while still waiting for a provider.
    now += 6;
    EXPECT_EQ(Received(*caller), Strings{"ERROR timed out"});
    EXPECT_TRUE(provider->WaitForClose());
}

TEST_F(BrokerTest, ACallerLingeringAfterItsAnswerLeavesTheProviderAlone) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "");
    std::unique_ptr<BrokerWirePeer> lingering = Call("svc", "", 5, {});
    EXPECT_EQ(Received(*provider).size(), 4U);
    Reply(*provider, "done");
    EXPECT_EQ(Received(*lingering).size(), 5U);
    std::unique_ptr<BrokerWirePeer> next = Call("svc", "", 100, {"n"});
    EXPECT_EQ(Received(*provider), (Strings{"1", "in", "n", "-1", "127.0.0.1"}));
    // The lingering caller's 5 seconds run out while the provider is working on the next call. Its
    // timeout must not close the provider, which no longer serves it; the reply below shows that
    // the connection still works.
    now += 6;
    EXPECT_EQ(Received(*lingering), Strings{"ERROR timed out"});
    Reply(*provider, "second");
    EXPECT_EQ(Received(*next), (Strings{"OK", "1", "out", "second", "-1"}));
}

// A caller that speaks again after its call is closed, but only once its answer has gone out:
// a long answer reaches it whole.
TEST_F(BrokerTest, ACallerClosedAfterItsAnswerGetsAllOfItFirst) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "");
    std::unique_ptr<BrokerWirePeer> caller = Call("svc", "", 15, {});
    EXPECT_EQ(Received(*provider).size(), 4U);
    // At 8 MiB the answer is unlikely to fit into the socket buffers, so part of it should still
    // be unsent when the caller speaks again.
    const std::string value(8 * 1024 * 1024, 'w');
    Reply(*provider, value.c_str());
    // Makes sure the caller's extra message follows the reply; sent sooner, it would interrupt a
    // call still being served.
    ASSERT_TRUE(WaitForLog("service 'svc' reply received"));
    IpConnectionData again;
    again << kGreeting;
    caller->Send(again);
    std::unique_ptr<IpConnectionData> answer = caller->Receive(120000);
    ASSERT_TRUE(answer != nullptr);
    // Compared inside EXPECT_TRUE, so that a mismatch doesn't print megabytes of text.
    EXPECT_TRUE(Elements(*answer) == (Strings{"OK", "1", "out", value, "-1"}));
    EXPECT_TRUE(caller->WaitForClose());
}

// Each block breaks one rule on a connection of its own and waits for the broker to close it.
TEST_F(BrokerTest, ClosesPeersThatBreakTheProtocol) {
    auto badGreeting = std::make_unique<BrokerWirePeer>(ServiceConnectionSocket::kCallerLinkKey);
    ASSERT_TRUE(badGreeting->Connect(clientPort));
    IpConnectionData wrong;
    wrong << int32_t{7};
    badGreeting->Send(wrong);
    EXPECT_TRUE(badGreeting->WaitForClose());

    std::unique_ptr<BrokerWirePeer> refused = Greet();
    IpConnectionData other;
    other << "PING"
          << "svc"
          << "" << int32_t{5};
    refused->Send(other);
    // An unknown request word gets an answer first; it is the next message on that connection that
    // closes it.
    EXPECT_EQ(Received(*refused), Strings{"Illegal request type"});
    refused->Send(other);
    EXPECT_TRUE(refused->WaitForClose());

    // Nobody serves this name, so the call is still waiting when the second request arrives.
    std::unique_ptr<BrokerWirePeer> twice = Call("nobody", "", 15, {});
    IpConnectionData again;
    again << "CALL"
          << "nobody"
          << "" << int32_t{15} << int32_t{0};
    twice->Send(again);
    EXPECT_TRUE(twice->WaitForClose());

    auto badTag = std::make_unique<BrokerWirePeer>(ServiceConnectionSocket::kProviderLinkKey);
    ASSERT_TRUE(badTag->Connect(serverPort));
    badTag->Send(wrong);
    EXPECT_TRUE(badTag->WaitForClose());

    std::unique_ptr<BrokerWirePeer> chatty = SignOn("chatty", "");
    // A signed-on provider may speak only to answer a call, and it has been given none.
    chatty->Send(wrong);
    EXPECT_TRUE(chatty->WaitForClose());

    // A caller speaking the provider link's coding never gets past the label.
    auto wrongLink = std::make_unique<BrokerWirePeer>(ServiceConnectionSocket::kProviderLinkKey);
    ASSERT_TRUE(wrongLink->Connect(clientPort));
    IpConnectionData greeting;
    greeting << kGreeting;
    wrongLink->Send(greeting);
    EXPECT_TRUE(wrongLink->WaitForClose());
}

TEST_F(BrokerTest, SignsOffOnANonZeroAfterReply) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("once", "");
    std::unique_ptr<BrokerWirePeer> caller = Call("once", "", 15, {});
    EXPECT_EQ(Received(*provider).size(), 4U);
    Reply(*provider, "bye", 1);
    // The caller still gets its whole answer, although the provider leaves right after giving it.
    EXPECT_EQ(Received(*caller).size(), 5U);
    EXPECT_TRUE(provider->WaitForClose());
    EXPECT_TRUE(WaitForLog("service 'once' disconnected"));
}

// A broker on its own thread that keeps its log lines, for the tests of starting and stopping.
class LoggingBroker {
public:
    ~LoggingBroker() {
        // The thread exists only if Start was called; a test may also run StartProgram on its own
        // thread.
        if (thread.joinable()) {
            broker.Stop();
            thread.join();
        }
    }
    void Start(int serverPort, int clientPort) {
        thread = std::thread(
            [this, serverPort, clientPort] { broker.StartProgram(serverPort, clientPort); });
    }
    // Waits until both listeners have reported; true when both listen.
    bool WaitForListeners() {
        // Waits for two lines of whatever text, so a listener that can't start doesn't hold it up.
        // The result is dropped because after a timeout the count below falls short of 2 anyway.
        log.WaitUntil([](const std::vector<std::string>& lines) { return lines.size() >= 2; });
        const std::vector<std::string> lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                   return line.ends_with(" started");
               }) == 2;
    }
    std::vector<std::string> Log() { return log.Lines(); }

    BrokerLog log;
    ServiceBroker broker{log.Writer(), false};

private:
    std::thread thread;
};

// Port 0 stands for the standard ports: 5501 for providers, 5502 for callers.
TEST(BrokerPorts, ZeroGivesTheStandardPorts) {
    LoggingBroker running;
    running.Start(0, 0);
    if (!running.WaitForListeners()) {
        GTEST_SKIP() << "a standard port is taken: " << ::testing::PrintToString(running.Log());
    }
    std::vector<std::string> log = running.Log();
    // The listeners may report in either order; sorted, the client's line comes first.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Strings{"Client listener for port 5502 started",
                            "Service listener for port 5501 started"}));
    BrokerWirePeer provider(ServiceConnectionSocket::kProviderLinkKey);
    EXPECT_TRUE(provider.Connect(ServiceBroker::kDefaultServerPort));
    BrokerWirePeer caller(ServiceConnectionSocket::kCallerLinkKey);
    EXPECT_TRUE(caller.Connect(ServiceBroker::kDefaultClientPort));
}

// A stop that comes before the start ends the start at once: 0, and nothing listens.
TEST(BrokerPorts, AStopBeforeTheStartEndsItWithoutListening) {
    LoggingBroker stopped;
    stopped.broker.Stop();
    const int serverPort = FreeLoopbackPort();
    const int clientPort = FreeLoopbackPort();
    // Runs on the test's own thread, as the earlier stop makes it return instead of serving.
    EXPECT_EQ(stopped.broker.StartProgram(serverPort, clientPort), 0);
    EXPECT_EQ(stopped.Log(), Strings{});
    BrokerWirePeer provider(ServiceConnectionSocket::kProviderLinkKey);
    EXPECT_FALSE(provider.Connect(serverPort));
}

TEST(BrokerConnectionList, ReusesFreedConnectionIdsOldestFirst) {
    BrokerConnectionList connections([](const TextString&) {}, true, [] { return 0; });
    IpSimpleConnectionServer listener;
    std::vector<BrokerConnection*> added;
    auto add = [&] {
        auto peer = std::make_unique<User>(connections, 0);
        // The pointer is taken before the move below, which hands the peer to the list and leaves
        // the local one empty.
        added.push_back(peer.get());
        connections.Add(std::move(peer), listener, false);
        return added.back()->GetConnectionId();
    };
    constexpr int32_t kFirst = BrokerConnectionList::kFirstConnectionId;
    // Braces evaluate their elements from left to right, so the three calls to add run in the
    // order written and each id can be compared by position.
    EXPECT_EQ((std::vector<int32_t>{add(), add(), add()}),
              (std::vector<int32_t>{kFirst, kFirst + 1, kFirst + 2}));
    // Frees kFirst + 1 before kFirst. The ids come back in that order, not by size, and a new one,
    // kFirst + 3, is made only when no freed id is left.
    connections.RemoveConnection(added[1]);
    connections.RemoveConnection(added[0]);
    EXPECT_EQ((std::vector<int32_t>{add(), add(), add()}),
              (std::vector<int32_t>{kFirst + 1, kFirst, kFirst + 3}));
}

}  // namespace
