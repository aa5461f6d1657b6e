#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "foundation/LineScrambler.h"
#include "foundation/LittleEndian.h"
#include "language/ScriptVariable.h"
#include "network/ExternalLinkClient.h"
#include "network/ExternalLinkMessage.h"
#include "network/IpCodedConnection.h"
#include "network/IpConnectionClient.h"
#include "network/IpNotifyTarget.h"
#include "network/groups/ExternalGroups.h"
#include "platform/tasking/MessageLoop.h"
#include "support/FreeLoopbackPort.h"
#include "support/LoopbackListener.h"
#include "support/PlainSocketWrites.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

std::string Joined(const StringList& lines) {
    std::string joined;
    for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
        joined += joined.empty() ? "" : "|";
        joined += static_cast<const TextItem*>(line)->GetText();
    }
    return joined;
}

std::unique_ptr<StringList> Lines(std::initializer_list<const char*> texts) {
    auto lines = std::make_unique<StringList>();
    for (const char* text : texts) {
        lines->AddString(text);
    }
    return lines;
}

// A status variable outside any run.
class StatusVariable final : public ScriptVariable {
public:
    StatusVariable() : ScriptVariable(nullptr) {}
    void SetProfileSection(const TextString& /*section*/) override {}
};

// The field updates a client reports, "NAME=a|b" each.
class UpdateLog {
public:
    static void Record(void* log, const TextString& name, std::unique_ptr<StringList> lines) {
        auto& self = *static_cast<UpdateLog*>(log);
        std::lock_guard guard(self.lock);
        self.updates.push_back(std::string(name.GetText()) + "=" + Joined(*lines));
        self.changed.notify_all();
    }

    // Waits up to ten seconds for the count of updates.
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10),
                         [this, count] { return updates.size() >= count; });
        return updates;
    }

    // Waits up to ten seconds for the update.
    std::vector<std::string> WaitForUpdate(const std::string& update) {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10), [this, &update] {
            return std::find(updates.begin(), updates.end(), update) != updates.end();
        });
        return updates;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> updates;
};

// Counts the notices of one kind (reconnects or disconnects) a client reports.
class NoticeCounter {
public:
    static void Count(void* self) {
        auto& counter = *static_cast<NoticeCounter*>(self);
        std::lock_guard guard(counter.lock);
        ++counter.notices;
        counter.changed.notify_all();
    }

    // Whether a notice is reported within the time.
    bool WaitFor(std::chrono::milliseconds time) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, time, [this] { return notices > 0; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int notices = 0;
};

constexpr std::uint32_t kRawNotice = 40100;
constexpr std::uint64_t kRawTimeout = 41;

// The next event of a plain connection client, within ten seconds.
std::unique_ptr<IpConnectionNotification> NextEvent(IpConnectionClient& client) {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    loop.SetTimer(0, kRawTimeout, 10000);
    platform::Message message;
    std::unique_ptr<IpConnectionNotification> event;
    while (!event && loop.GetMessage(message) > 0) {
        if (message.message == platform::WM_TIMER && message.wParam == kRawTimeout) {
            break;
        }
        event = client.Translate(message);
    }
    loop.KillTimer(0, kRawTimeout);
    return event;
}

void SendRequest(IpConnectionClient& client, int32_t code, std::vector<const char*> strings) {
    auto request = std::make_unique<IpConnectionData>();
    *request << ExternalLinkMessage::kMagic << code << static_cast<int32_t>(strings.size());
    for (const char* text : strings) {
        *request << text;
    }
    client.Send(std::move(request));
}

// The host's next answer, as "code:string|string".
std::string NextAnswer(IpConnectionClient& client) {
    auto event = NextEvent(client);
    if (!event || event->kind != IpConnectionNotification::kMessage) {
        return "no answer";
    }
    ExternalLinkMessage answer;
    TextString error;
    std::string result = std::to_string(answer.Decode(std::move(event->message), error)) + ":";
    const size_t start = result.size();
    TextString text;
    while (answer.GetNextString(text)) {
        result += result.size() > start ? "|" : "";
        result += text.GetText();
    }
    return result;
}

std::string Ask(IpConnectionClient& client, int32_t code, std::vector<const char*> strings) {
    SendRequest(client, code, std::move(strings));
    return NextAnswer(client);
}

// A store with one object whose fields A (two lines) and B are exported in group "G".
class ExternalGroupsTest : public testing::Test {
protected:
    void SetUp() override {
        ObjectStoreLock guard(store);
        object = store.CreateObject("", 0, "A", nullptr, Lines({"x", "y"}).get());
        store.SetFieldValue(object, "B", "", nullptr, true, 0);
        store.SetFieldValue(object, "RO", "r", nullptr, true, 0);
    }

    void Export() {
        groups.ObjExternal(object, "A", " g ", "", true);
        groups.ObjExternal(object, "B", "G", "", true);
        groups.ObjExternal(object, "RO", "G", "", false);
        groups.SetPort(port);
        ASSERT_EQ(groups.Open("g", "pw"), "OK");
    }

    void ChangeField(const char* name, const char* text) {
        ObjectStoreLock guard(store);
        store.SetFieldValue(object, name, text, nullptr, true, 0);
    }

    // Changes A, 10 KB, so often, each change pushed on its own while subscribers read nothing
    // (a reader's request comes after each), that pushes wait for every subscriber.
    void ChangeAMoreThanSubscribersRead() {
        ExternalLinkClient reader;
        TextString error;
        ASSERT_TRUE(reader.Connect("127.0.0.1", port, "G", "pw", true, 0, error))
            << error.GetText();
        const std::string value(10 * 1024, 'v');
        for (int round = 0; round < 1000; ++round) {
            ChangeField("A", (value + std::to_string(round)).c_str());
            ASSERT_EQ(Joined(*reader.GetField("RO")), "r");
        }
    }

    std::string FieldText(const char* name) {
        ObjectStoreLock guard(store);
        StringList lines;
        store.GetFieldLines(object, name, lines);
        return Joined(lines);
    }

    ObjectStore store;
    int32_t object = 0;
    int port = FreeLoopbackPort();
    ExternalGroups groups{store};
};

TEST_F(ExternalGroupsTest, SignOnIsRefusedUnlessTheGroupIsOpenAndThePasswordFits) {
    groups.ObjExternal(object, "A", "closed", "", true);
    Export();
    ExternalLinkClient client;
    TextString error;
    EXPECT_FALSE(client.Connect("127.0.0.1", port, "G", "PW", true, 0, error));
    EXPECT_STREQ(error.GetText(), "Illegal groupname/password combination");
    // A group never opened, or closed again, is not there for clients.
    EXPECT_FALSE(client.Connect("127.0.0.1", port, "closed", "Vostrammelgin", true, 0, error));
    EXPECT_STREQ(error.GetText(), "Illegal answer to connect request received from host");
    groups.Close("G");
    EXPECT_FALSE(client.Connect("127.0.0.1", port, "G", "pw", true, 0, error));
    EXPECT_STREQ(error.GetText(), "Illegal answer to connect request received from host");
    EXPECT_FALSE(client.Connect("127.0.0.1", FreeLoopbackPort(), "G", "pw", true, 0, error));
    EXPECT_STREQ(error.GetText(), "The network could not make the connection");
}

// A server that could not start is tried again by every later open, until it starts: no open
// says OK while nothing listens.
TEST_F(ExternalGroupsTest, AServerThatCannotStartIsTriedAgainByTheNextOpen) {
    {
        const LoopbackListener taken;
        ASSERT_TRUE(taken.IsListening());
        groups.SetPort(taken.Port());
        EXPECT_EQ(groups.Open("G", "pw"), "Error starting external server task");
        EXPECT_EQ(groups.Open("H", "pw"), "Error starting external server task");
    }
    groups.SetPort(port);
    EXPECT_EQ(groups.Open("H", "pw"), "OK");
    ExternalLinkClient client;
    TextString error;
    EXPECT_TRUE(client.Connect("127.0.0.1", port, "G", "pw", true, 0, error)) << error.GetText();
    client.Disconnect();
}

TEST_F(ExternalGroupsTest, AGroupWithoutANameIsFrelkGroup) {
    groups.ObjExternal(object, "A", "  ", "", true);
    groups.SetPort(port);
    ASSERT_EQ(groups.Open("", "pw"), "OK");
    ExternalLinkClient client;
    TextString error;
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "frelkgroup", "pw", true, 0, error))
        << error.GetText();
    EXPECT_EQ(Joined(*client.GetFieldNames()), "A");
}

// A field exported again takes the new update mark; another field exported under a group
// field's name takes its place, and a field exported or linked elsewhere leaves the group field
// it had before.
TEST_F(ExternalGroupsTest, ARepeatedExportOrLinkRebindsTheField) {
    Export();
    ChangeField("X", "other");
    groups.ObjExternal(object, "X", "G", " a ", false);
    groups.ObjExternal(object, "RO", "G", "", true);
    groups.ObjExternal(object, "B", "H", "moved", true);
    ASSERT_EQ(groups.Open("H", "pw"), "OK");
    ChangeField("B", "b");
    int32_t linked = 0;
    {
        ObjectStoreLock guard(store);
        linked = store.CreateObject("", 0, "L", nullptr, nullptr);
    }
    groups.ObjLink(linked, "L", "G", "A");
    groups.ObjLink(linked, "L", "G", "RO");
    const auto linkedText = [this, linked] {
        ObjectStoreLock guard(store);
        StringList lines;
        store.GetFieldLines(linked, "L", lines);
        return Joined(lines);
    };

    ExternalLinkClient client;
    TextString error;
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "G", "pw", true, 0, error)) << error.GetText();
    EXPECT_FALSE(client.CanUpdateField("A"));
    EXPECT_TRUE(client.CanUpdateField("RO"));
    EXPECT_EQ(Joined(*client.GetField("B")), "");
    ChangeField("A", "no longer exported");
    EXPECT_EQ(Joined(*client.GetField("A")), "other");
    EXPECT_EQ(FieldText("X"), "other");
    client.SetField(Lines({"w"}), "RO", false);
    EXPECT_EQ(FieldText("RO"), "w");
    EXPECT_EQ(linkedText(), "w");
    ChangeField("X", "changed");
    EXPECT_EQ(Joined(*client.GetField("A")), "changed");
    EXPECT_EQ(linkedText(), "w");
    ExternalLinkClient moved;
    ASSERT_TRUE(moved.Connect("127.0.0.1", port, "H", "pw", true, 0, error)) << error.GetText();
    EXPECT_EQ(Joined(*moved.GetField("moved")), "b");
}

// The server's port is the default one until a port above zero is set, and stays once the
// server runs: a link to it on this machine is refused.
TEST_F(ExternalGroupsTest, ALinkToThisRunsOwnServerIsRefused) {
    StatusVariable status;
    groups.SetPort(0);
    groups.SetPort(-1);
    groups.LinkConnect("self", " localhost ", 0, "G", "", false, 0, nullptr, &status);
    EXPECT_STREQ(status.GetText().GetText(), "Cannot proform external link to current instance");
    groups.SetPort(1);
    status.SetText("");
    groups.LinkConnect("self", "localhost", 1, "G", "", false, 0, nullptr, &status);
    EXPECT_STREQ(status.GetText().GetText(), "Cannot proform external link to current instance");
    Export();
    groups.SetPort(FreeLoopbackPort());
    status.SetText("");
    groups.LinkConnect("self", "127.0.0.1", port, "G", "pw", true, 0, nullptr, &status);
    EXPECT_STREQ(status.GetText().GetText(), "Cannot proform external link to current instance");
    EXPECT_EQ(groups.FindLink("self"), nullptr);
}

// A request other than a sign-on before the sign-on, and a request of no known kind after it,
// are answered as breaking the protocol; the client is served on.
TEST_F(ExternalGroupsTest, RequestsOutsideTheProtocolAreRefused) {
    Export();
    // The client's notices go to this thread's message queue, which must be there before the
    // connection can report.
    platform::MessageLoop::Current();
    IpConnectionClient raw;
    raw.SetNotify(0, kRawNotice);
    raw.Connect("127.0.0.1", port, ExternalLinkClient::kCodingKey);
    auto connected = NextEvent(raw);
    ASSERT_TRUE(connected);
    ASSERT_EQ(connected->kind, IpConnectionNotification::kConnected) << connected->text.GetText();
    EXPECT_EQ(Ask(raw, ExternalLinkMessage::kFieldNames, {}),
              "3:Illegal communication protocol|FALSE");
    EXPECT_EQ(Ask(raw, ExternalLinkMessage::kConnect, {"G", "pw", "TRUE"}),
              "3:OK|TRUE|A|2|x|y|B|1||RO|1|r");
    EXPECT_EQ(Ask(raw, 99, {}), "1:Illegal communication protocol|FALSE");
    EXPECT_EQ(Ask(raw, ExternalLinkMessage::kFieldNames, {}), "5:A|B|RO");
    EXPECT_EQ(Ask(raw, ExternalLinkMessage::kCanUpdate, {"b"}), "15:OK|TRUE");
}

TEST_F(ExternalGroupsTest, UpdateModeReadsAndWritesOnTheHost) {
    Export();
    ExternalLinkClient client;
    TextString error;
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "G", "pw", true, 0, error)) << error.GetText();
    EXPECT_EQ(Joined(*client.GetFieldNames()), "A|B|RO");
    EXPECT_EQ(Joined(*client.GetField("a")), "x|y");
    EXPECT_EQ(Joined(*client.GetField("none")), "");
    EXPECT_TRUE(client.CanUpdateField("A"));
    EXPECT_FALSE(client.CanUpdateField("RO"));

    client.SetField(Lines({"z"}), "A", true);
    EXPECT_EQ(FieldText("A"), "x|y|z");
    client.SetField(Lines({"new"}), "RO", false);
    EXPECT_EQ(FieldText("RO"), "r");
    client.SendFieldUpdate("B", Lines({"1", "2"}), false);
    EXPECT_EQ(FieldText("B"), "1|2");
    client.Disconnect();
    EXPECT_FALSE(client.IsConnected());
}

// The sign-on hands a watcher every field of the group, one without lines at the end too.
TEST_F(ExternalGroupsTest, SignOnHandsOutEveryFieldTheLastOneEmpty) {
    groups.ObjExternal(object, "A", "G", "", true);
    groups.ObjExternal(object, "NEW", "G", "", true);
    groups.SetPort(port);
    ASSERT_EQ(groups.Open("G", "pw"), "OK");
    UpdateLog log;
    ExternalLinkClient watcher;
    watcher.SetCallbacks(&log, &UpdateLog::Record, nullptr, nullptr);
    TextString error;
    ASSERT_TRUE(watcher.Connect("127.0.0.1", port, "G", "pw", false, 0, error)) << error.GetText();
    EXPECT_EQ(log.WaitFor(2), (std::vector<std::string>{"A=x|y", "NEW="}));
}

TEST_F(ExternalGroupsTest, ClientsOutsideUpdateModeGetEveryChangePushed) {
    Export();
    UpdateLog log;
    ExternalLinkClient watcher;
    watcher.SetCallbacks(&log, &UpdateLog::Record, nullptr, nullptr);
    TextString error;
    ASSERT_TRUE(watcher.Connect("127.0.0.1", port, "g", "pw", false, 0, error));
    EXPECT_EQ(log.WaitFor(3), (std::vector<std::string>{"A=x|y", "B=", "RO=r"}));
    // Outside update mode nothing may be changed on the host.
    EXPECT_FALSE(watcher.CanUpdateField("A"));

    ExternalLinkClient reader;
    ASSERT_TRUE(reader.Connect("127.0.0.1", port, "G", "pw", true, 0, error));
    ChangeField("A", "changed");
    EXPECT_EQ(log.WaitFor(4).back(), "A=changed");
    // A push that comes with an answer in one read does not hold the answer up.
    for (int round = 0; round < 20; ++round) {
        ChangeField("B", std::to_string(round).c_str());
        EXPECT_EQ(Joined(*reader.GetField("B")), std::to_string(round));
    }
    EXPECT_EQ(log.WaitFor(24).back(), "B=19");
    // A change made outside update mode stays in the watcher's own copy.
    watcher.SetField(Lines({"mine"}), "B", false);
    watcher.SetField(Lines({"more"}), "b", true);
    EXPECT_EQ(Joined(*watcher.GetField("B")), "mine|more");
    EXPECT_EQ(Joined(*reader.GetField("B")), "19");
    // So does an update it sends: it replaces the copy's lines.
    watcher.SendFieldUpdate("b", Lines({"sent"}), false);
    EXPECT_EQ(Joined(*watcher.GetField("B")), "sent");
    EXPECT_EQ(Joined(*reader.GetField("B")), "19");
    // Its own copy keeps a new name trimmed and in capitals, whatever the spelling.
    watcher.SetField(Lines({"v"}), " local ", false);
    EXPECT_EQ(Joined(*watcher.GetField("Local")), "v");
    EXPECT_EQ(Joined(*watcher.GetFieldNames()), "B|LOCAL");
    // Once the watcher has gone, changes are no longer pushed to it and still reach the others.
    watcher.Disconnect();
    for (int round = 0; round < 5; ++round) {
        ChangeField("B", std::to_string(round).c_str());
        EXPECT_EQ(Joined(*reader.GetField("B")), std::to_string(round));
    }
}

// While the server's loop cannot send, a thousand changes of a field leave one push of it
// waiting for a client that asked for pushes: the newest value, which it gets once the loop goes
// on. The changes never wait for the loop. The client's pushes and answers come in the order the
// loop sent them, so what comes after the answer to the request the loop was held at is what
// waited meanwhile, however many changes went out before the loop came to the request.
TEST_F(ExternalGroupsTest, ChangesWaitingForAClientKeepOnlyTheNewestValueOfAField) {
    Export();
    platform::MessageLoop::Current();
    IpConnectionClient subscriber;
    subscriber.SetNotify(0, kRawNotice);
    subscriber.Connect("127.0.0.1", port, ExternalLinkClient::kCodingKey);
    ASSERT_TRUE(NextEvent(subscriber));
    ASSERT_EQ(Ask(subscriber, ExternalLinkMessage::kConnect, {"G", "pw", "FALSE"}).substr(0, 9),
              "3:OK|TRUE");
    constexpr int kChanges = 1000;
    {
        // The loop stops at the request, which waits for the groups lock.
        std::lock_guard blocked(groups.GroupsLock());
        SendRequest(subscriber, ExternalLinkMessage::kFieldNames, {});
        for (int change = 0; change < kChanges; ++change) {
            ChangeField("A", ("v" + std::to_string(change)).c_str());
        }
    }
    const std::string newest = "A=v" + std::to_string(kChanges - 1);
    std::string answer;
    std::string lastPush;
    std::vector<std::string> afterAnswer;
    while (answer.empty() || lastPush != newest) {
        std::unique_ptr<IpConnectionNotification> event = NextEvent(subscriber);
        ASSERT_TRUE(event && event->kind == IpConnectionNotification::kMessage)
            << "answer " << answer << ", last push " << lastPush;
        ExternalLinkMessage message;
        TextString error;
        const int32_t code = message.Decode(std::move(event->message), error);
        TextString text;
        if (code != ExternalLinkMessage::kFieldUpdate) {
            answer = std::to_string(code) + ":";
            while (message.GetNextString(text)) {
                answer += text.GetText();
                answer += "|";
            }
            continue;
        }
        message.GetNextString(text);
        const std::unique_ptr<StringList> lines = message.TakeList();
        lastPush = std::string(text.GetText()) + "=" + (lines ? Joined(*lines) : "");
        if (!answer.empty()) {
            afterAnswer.push_back(lastPush);
        }
    }
    EXPECT_EQ(answer, "5:A|B|RO|");
    EXPECT_LE(afterAnswer.size(), 1u);
}

// Raw clients signed on for pushes, served on the test thread's loop: they read only while
// Read runs, and keep each field's last pushed value and how their connection ended.
class Subscribers {
public:
    Subscribers(int port, int count) {
        platform::MessageLoop::Current();
        for (std::uint32_t notice = kRawNotice + 1; notice <= kRawNotice + count; ++notice) {
            Subscriber& subscriber = *subscribers.emplace_back(std::make_unique<Subscriber>());
            subscriber.client.SetNotify(0, notice);
            subscriber.client.Connect("127.0.0.1", port, ExternalLinkClient::kCodingKey);
            signedOn = signedOn && NextEvent(subscriber.client) &&
                       Ask(subscriber.client, ExternalLinkMessage::kConnect, {"G", "pw", "FALSE"})
                               .substr(0, 9) == "3:OK|TRUE";
        }
    }

    bool SignedOn() const { return signedOn; }

    // Reads until each subscriber is done, or for a minute at most.
    void ReadUntilEach(const std::function<bool(const std::map<std::string, std::string>& last,
                                                bool ended)>& done) {
        const auto finished = [&] {
            return std::all_of(subscribers.begin(), subscribers.end(),
                               [&](const auto& each) { return done(each->last, each->ended); });
        };
        platform::MessageLoop& loop = platform::MessageLoop::Current();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        loop.SetTimer(0, kRawTimeout, 100);
        platform::Message message;
        while (!finished() && std::chrono::steady_clock::now() < deadline &&
               loop.GetMessage(message) > 0) {
            const std::uint32_t index = message.message - kRawNotice - 1;
            if (index >= subscribers.size()) {
                loop.DispatchMessage(message);
                continue;
            }
            Take(*subscribers[index], message);
        }
        loop.KillTimer(0, kRawTimeout);
    }

    // Each subscriber's last value of the field ("none" without one), a long one by its end.
    std::vector<std::string> LastValues(const std::string& field) const {
        constexpr size_t kShown = 16;
        std::vector<std::string> values;
        for (const auto& subscriber : subscribers) {
            auto value = subscriber->last.find(field);
            const std::string text = value != subscriber->last.end() ? value->second : "none";
            values.push_back(text.size() > kShown ? "..." + text.substr(text.size() - kShown)
                                                  : text);
        }
        return values;
    }

    std::vector<bool> Ended() const {
        std::vector<bool> ended;
        for (const auto& subscriber : subscribers) {
            ended.push_back(subscriber->ended);
        }
        return ended;
    }

private:
    struct Subscriber {
        IpConnectionClient client;
        std::map<std::string, std::string> last;
        bool ended = false;
    };

    static void Take(Subscriber& subscriber, const platform::Message& message) {
        std::unique_ptr<IpConnectionNotification> event = subscriber.client.Translate(message);
        if (!event || subscriber.ended) {
            return;
        }
        if (event->kind == IpConnectionNotification::kMessage) {
            Record(subscriber, *event);
            return;
        }
        // Messages read before the end may still wait behind its notice.
        platform::Message data = message;
        data.wParam = IpNotifyTarget::kData;
        while ((event = subscriber.client.Translate(data)) &&
               event->kind == IpConnectionNotification::kMessage) {
            Record(subscriber, *event);
        }
        subscriber.ended = true;
    }

    static void Record(Subscriber& subscriber, IpConnectionNotification& event) {
        ExternalLinkMessage push;
        TextString ignored;
        TextString name;
        if (push.Decode(std::move(event.message), ignored) != ExternalLinkMessage::kFieldUpdate ||
            !push.GetNextString(name)) {
            return;
        }
        const std::unique_ptr<StringList> lines = push.TakeList();
        subscriber.last[name.GetText()] = lines ? Joined(*lines) : "";
    }

    std::vector<std::unique_ptr<Subscriber>> subscribers;
    bool signedOn = true;
};

// Subscribers that read later than a 10 KB field changes stay connected and end with its last
// value: a client's next push goes out only once the one before has gone to the system, the
// newest value of the field taking the place of those that wait.
TEST_F(ExternalGroupsTest, SubscribersReadingLaterThanTheChangesStayAndGetTheLastValue) {
    Export();
    Subscribers subscribers(port, 5);
    ASSERT_TRUE(subscribers.SignedOn());
    ChangeAMoreThanSubscribersRead();
    ChangeField("A", "last");

    subscribers.ReadUntilEach([](const auto& values, bool ended) {
        return ended || (values.count("A") != 0 && values.at("A") == "last");
    });
    EXPECT_EQ(subscribers.LastValues("A"), std::vector<std::string>(5, "last"));
    EXPECT_EQ(subscribers.Ended(), std::vector<bool>(5, false));
}

// A host that ends while pushes wait for its subscribers sends them first: each subscriber gets
// every field's last value before its connection closes, and the end waits for that.
TEST_F(ExternalGroupsTest, AHostThatEndsSendsEverySubscriberTheLastValuesFirst) {
    auto host = std::make_unique<ExternalGroups>(store);
    host->ObjExternal(object, "A", "G", "", true);
    host->ObjExternal(object, "B", "G", "", true);
    host->ObjExternal(object, "RO", "G", "", false);
    host->SetPort(port);
    ASSERT_EQ(host->Open("G", "pw"), "OK");
    Subscribers subscribers(port, 5);
    ASSERT_TRUE(subscribers.SignedOn());
    ChangeAMoreThanSubscribersRead();
    ChangeField("A", "last");
    ChangeField("B", "final");

    std::future<void> ended = std::async(std::launch::async, [&host] { host.reset(); });
    subscribers.ReadUntilEach([](const auto&, bool ended) { return ended; });
    EXPECT_EQ(subscribers.Ended(), std::vector<bool>(5, true));
    EXPECT_EQ(subscribers.LastValues("A"), std::vector<std::string>(5, "last"));
    EXPECT_EQ(subscribers.LastValues("B"), std::vector<std::string>(5, "final"));
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST_F(ExternalGroupsTest, ReconnectsAfterTheServerComesBack) {
    ExternalLinkClient client;
    NoticeCounter counter;
    client.SetCallbacks(&counter, nullptr, nullptr, &NoticeCounter::Count);
    TextString error;
    EXPECT_FALSE(client.Connect("127.0.0.1", port, "G", "pw", true, 1, error));
    Export();
    EXPECT_TRUE(counter.WaitFor(std::chrono::seconds(10)));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(Joined(*client.GetField("A")), "x|y");
}

TEST_F(ExternalGroupsTest, ANewConnectEndsTheReconnectPeriodOfTheOneBefore) {
    NoticeCounter counter;
    ExternalLinkClient client;
    client.SetCallbacks(&counter, nullptr, nullptr, &NoticeCounter::Count);
    TextString error;
    EXPECT_FALSE(client.Connect("127.0.0.1", port, "G", "pw", true, 1, error));
    Export();
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "G", "pw", true, 0, error));
    // A period of the first connect left running would reconnect after a second.
    EXPECT_FALSE(counter.WaitFor(std::chrono::milliseconds(2500)));
    EXPECT_EQ(Joined(*client.GetField("A")), "x|y");
}

TEST_F(ExternalGroupsTest, DestroyingAnExportedFieldOrTheGroupsLeavesNoDanglingLink) {
    Export();
    auto other = std::make_unique<ExternalGroups>(store);
    other->ObjLink(object, "A", "copy", "");
    {
        ObjectStoreLock guard(store);
        store.DeleteObject(object, false, nullptr, nullptr);
    }
    ExternalLinkClient client;
    TextString error;
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "G", "pw", true, 0, error));
    EXPECT_EQ(Joined(*client.GetField("A")), "");
    other.reset();
}

// A group field that was an object's field and is then linked to a remote field lets go of
// the object's field: a change to it no longer reaches the remote group.
TEST_F(ExternalGroupsTest, LinkingAnExportedFieldReleasesTheObjectField) {
    Export();
    ObjectStore localStore;
    ExternalGroups mirror(localStore);
    int32_t local = 0;
    {
        ObjectStoreLock guard(localStore);
        local = localStore.CreateObject("", 0, "L", "mine", nullptr);
    }
    mirror.ObjExternal(local, "L", "M", "", true);
    mirror.LinkConnect("l", "127.0.0.1", port, "G", "pw", true, 0, nullptr, nullptr);
    mirror.LinkField("l", "L", "A", "M", nullptr);
    {
        ObjectStoreLock guard(localStore);
        EXPECT_TRUE(localStore.SetFieldValue(local, "L", "changed", nullptr, true, 0));
    }
    // An answer on the same connection comes after anything the change would have sent.
    ExternalLink* link = mirror.FindLink("l");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Joined(*link->GetClient().GetField("A")), "x|y");
    EXPECT_EQ(FieldText("A"), "x|y");
}

// A script's change of a field linked into a group reaches the field bound there and every
// watcher of the group.
TEST_F(ExternalGroupsTest, AChangeOfALinkedFieldReachesTheBoundFieldAndTheWatchers) {
    Export();
    int32_t linked = 0;
    {
        ObjectStoreLock guard(store);
        linked = store.CreateObject("", 0, "L", nullptr, nullptr);
    }
    groups.ObjLink(linked, "L", "G", "A");
    UpdateLog log;
    ExternalLinkClient watcher;
    watcher.SetCallbacks(&log, &UpdateLog::Record, nullptr, nullptr);
    TextString error;
    ASSERT_TRUE(watcher.Connect("127.0.0.1", port, "G", "pw", false, 0, error));
    ASSERT_EQ(log.WaitFor(3).size(), 3U);
    {
        ObjectStoreLock guard(store);
        EXPECT_TRUE(store.SetFieldValue(linked, "L", "from the copy", nullptr, true, 0));
    }
    EXPECT_EQ(log.WaitFor(4).back(), "A=from the copy");
    EXPECT_EQ(FieldText("A"), "from the copy");
    // A client's append reaches the linked field as well as the bound one.
    ExternalLinkClient writer;
    ASSERT_TRUE(writer.Connect("127.0.0.1", port, "G", "pw", true, 0, error));
    writer.SetField(Lines({"more"}), "A", true);
    EXPECT_EQ(FieldText("A"), "from the copy|more");
    // The group lets go of a linked field whose object is deleted.
    ObjectStoreLock guard(store);
    StringList lines;
    store.GetFieldLines(linked, "L", lines);
    EXPECT_EQ(Joined(lines), "from the copy|more");
    store.DeleteObject(linked, false, nullptr, nullptr);
}

// A second run whose group M has a field L that two objects' fields C are linked to, once
// LinkCopies has run.
struct MirrorRun {
    MirrorRun() {
        ObjectStoreLock guard(store);
        for (int32_t& copy : copies) {
            copy = store.CreateObject("", 0, "C", nullptr, nullptr);
        }
    }
    void LinkCopies() {
        for (const int32_t copy : copies) {
            groups.ObjLink(copy, "C", "M", "L");
        }
    }
    void ChangeCopy(int32_t copy, const char* text) {
        ObjectStoreLock guard(store);
        EXPECT_TRUE(store.SetFieldValue(copy, "C", text, nullptr, true, 0));
    }
    std::string CopyText(int32_t copy) {
        ObjectStoreLock guard(store);
        StringList lines;
        store.GetFieldLines(copy, "C", lines);
        return Joined(lines);
    }

    ObjectStore store;
    ExternalGroups groups{store};
    int32_t copies[2] = {};
};

// A field of this run's group that mirrors a remote field in update mode: a change of one of
// the objects' fields linked to it reaches the other one and the remote field, and so does a
// change that a client of this run's group makes.
TEST_F(ExternalGroupsTest, AMirroredFieldPassesChangesOnToTheRemoteField) {
    Export();
    MirrorRun mirror;
    mirror.groups.LinkConnect("l", "127.0.0.1", port, "G", "pw", true, 0, nullptr, nullptr);
    mirror.groups.LinkField("l", "L", "A", "M", nullptr);
    mirror.LinkCopies();
    mirror.ChangeCopy(mirror.copies[0], "from a copy");
    EXPECT_EQ(mirror.CopyText(mirror.copies[1]), "from a copy");
    ExternalLink* link = mirror.groups.FindLink("l");
    ASSERT_NE(link, nullptr);
    // An answer on the link comes after the update it sent before.
    EXPECT_EQ(Joined(*link->GetClient().GetField("A")), "from a copy");
    EXPECT_EQ(FieldText("A"), "from a copy");

    const int mirrorPort = FreeLoopbackPort();
    mirror.groups.SetPort(mirrorPort);
    ASSERT_EQ(mirror.groups.Open("M", "pw"), "OK");
    ExternalLinkClient client;
    TextString error;
    ASSERT_TRUE(client.Connect("127.0.0.1", mirrorPort, "M", "pw", true, 0, error))
        << error.GetText();
    client.SetField(Lines({"from a client"}), "L", false);
    EXPECT_EQ(mirror.CopyText(mirror.copies[0]), "from a client");
    EXPECT_EQ(Joined(*link->GetClient().GetField("A")), "from a client");
    EXPECT_EQ(FieldText("A"), "from a client");
}

int ThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.';
        }
        closedir(tasks);
    }
    return count;
}

template <class Condition>
bool BecomesTrue(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// The values a link's sign-on gives are the remote ones of that moment: they reach the fields
// that mirror them before the connect returns, and a change the script makes afterwards is
// newer and stays, however late the link's other work runs. The statements hold the statement
// lock, as a script's do; stopping the link's client runs everything it has queued.
TEST_F(ExternalGroupsTest, ALinksSignOnValuesDoNotOverwriteALaterChange) {
    Export();
    MirrorRun mirror;
    {
        std::lock_guard statements(mirror.groups.StatementLock());
        mirror.groups.LinkField("l", "L", "A", "M", nullptr);
        mirror.LinkCopies();
        mirror.groups.LinkConnect("l", "127.0.0.1", port, "G", "pw", true, 0, nullptr, nullptr);
        EXPECT_EQ(mirror.CopyText(mirror.copies[1]), "x|y");
        mirror.ChangeCopy(mirror.copies[0], "from a copy");
    }
    ExternalLink* link = mirror.groups.FindLink("l");
    ASSERT_NE(link, nullptr);
    link->GetClient().Stop();
    EXPECT_EQ(mirror.CopyText(mirror.copies[1]), "from a copy");
    EXPECT_EQ(FieldText("A"), "from a copy");
}

TEST_F(ExternalGroupsTest, EndingTheRunWithClientsSignedOnEndsTheirTasks) {
    {
        // The process's network task, which stays, is started first.
        ExternalLinkClient warmUp;
        TextString error;
        warmUp.Connect("127.0.0.1", FreeLoopbackPort(), "G", "pw", true, 0, error);
    }
    const int before = ThreadCount();
    {
        auto run = std::make_unique<ExternalGroups>(store);
        run->ObjExternal(object, "A", "G", "", true);
        run->SetPort(port);
        ASSERT_EQ(run->Open("G", "pw"), "OK");
        NoticeCounter ended;
        std::vector<std::unique_ptr<ExternalLinkClient>> clients;
        for (bool update : {true, false, true}) {
            clients.push_back(std::make_unique<ExternalLinkClient>());
            clients.back()->SetCallbacks(&ended, nullptr, &NoticeCounter::Count, nullptr);
            TextString error;
            ASSERT_TRUE(clients.back()->Connect("127.0.0.1", port, "G", "pw", update, 0, error));
        }
        ChangeField("A", "pushed");
        run.reset();
        for (const auto& client : clients) {
            EXPECT_TRUE(BecomesTrue([&client] { return !client->IsConnected(); }));
        }
        // The clients hear that the host has closed their connections.
        EXPECT_TRUE(ended.WaitFor(std::chrono::seconds(10)));
    }
    EXPECT_TRUE(BecomesTrue([before] { return ThreadCount() <= before; })) << ThreadCount();
}

// A reconnect attempt that connects but whose sign-on the host refuses is no reconnection: the
// owner hears of none.
TEST_F(ExternalGroupsTest, AReconnectWhoseSignOnIsRefusedIsNotReported) {
    NoticeCounter counter;
    ExternalLinkClient client;
    client.SetCallbacks(&counter, nullptr, nullptr, &NoticeCounter::Count);
    TextString error;
    EXPECT_FALSE(client.Connect("127.0.0.1", port, "G", "not the password", true, 1, error));
    Export();
    ASSERT_TRUE(BecomesTrue([&client] { return client.IsConnected(); }));
    EXPECT_FALSE(counter.WaitFor(std::chrono::milliseconds(1000)));
}

// A host that takes the connection and closes it at once, without a word.
TEST(ExternalLinkClientTest, HostClosingDuringSignOnIsAFailure) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    std::thread host([&listener] { close(accept(listener.Descriptor(), nullptr, nullptr)); });
    ExternalLinkClient client;
    TextString error;
    EXPECT_FALSE(client.Connect("127.0.0.1", listener.Port(), "G", "pw", true, 0, error));
    // The close, or the reset that the system makes of it, in the connection's words.
    EXPECT_TRUE(error.IsNotEmpty());
    EXPECT_FALSE(client.IsConnected());
    host.join();
}

// The host's side of a link on a plain socket: its label and messages coded as a group host
// codes them, written in one piece.
class RawGroupHost {
public:
    explicit RawGroupHost(int descriptor) : descriptor(descriptor) {}

    // The connection it serves, for a host that coded its messages before the client came.
    void Attach(int served) { descriptor = served; }

    // Waits up to ten seconds for the client's next request and drops its bytes.
    bool RequestArrives() const {
        char buffer[4096];
        pollfd entry{descriptor, POLLIN, 0};
        return poll(&entry, 1, 10000) == 1 && recv(descriptor, buffer, sizeof buffer, 0) > 0;
    }

    void SendSignOnAnswer() { SendSignOnAnswerAfterPushes("", 0); }

    // The sign-on's answer, coded to be sent later.
    std::string CodedSignOnAnswer() { return SignOnAnswerAfterPushes("", 0); }

    // The answer, coded to be sent later: the coder runs on, so what is coded goes out in the
    // order it was coded.
    std::string CodedAnswer(const ExternalLinkMessage& answer) { return Coded(*answer.Encode()); }

    void SendCoded(const std::string& bytes) const { SendAll(bytes); }

    void SendAnswer(const ExternalLinkMessage& answer) { SendAll(Coded(*answer.Encode())); }

    // Pushes of the field, "v0" up to the count less one, ahead of the sign-on's answer.
    void SendSignOnAnswerAfterPushes(const char* field, int count) {
        SendAll(SignOnAnswerAfterPushes(field, count));
    }

    // The coded answer in pieces, one after each gap, so that it keeps coming over their time.
    void SendInPieces(const std::string& bytes, int pieces, std::chrono::milliseconds gap) const {
        const size_t size = (bytes.size() + pieces - 1) / pieces;
        for (size_t offset = 0; offset < bytes.size(); offset += size) {
            std::this_thread::sleep_for(gap);
            SendAll(bytes.substr(offset, size));
        }
    }

    void SendFieldAnswer(const char* line) {
        ExternalLinkMessage answer;
        answer.MakeGetFieldAnswer();
        answer.SetList(Lines({line}));
        SendAnswer(answer);
    }

    // The answer and the closedown reach the client in the same read.
    void SendCanUpdateAnswerAndClosedown() {
        ExternalLinkMessage answer;
        answer.MakeCanUpdateAnswer(true);
        IpConnectionData closedown;
        closedown.AddClosedown();
        // The coder runs on from piece to piece: the answer goes first.
        std::string bytes = Coded(*answer.Encode());
        bytes += Coded(closedown);
        SendAll(bytes);
    }

private:
    std::string SignOnAnswerAfterPushes(const char* field, int count) {
        uint8_t label[4];
        PutLe32(label, static_cast<uint32_t>(IpCodedConnection::kServerLabel));
        std::string bytes = Coded(reinterpret_cast<const char*>(label), sizeof label);
        for (int push = 0; push < count; ++push) {
            ExternalLinkMessage update;
            update.MakeFieldUpdate(field);
            update.AppendLines(*Lines({("v" + std::to_string(push)).c_str()}));
            bytes += Coded(*update.Encode());
        }
        ExternalLinkMessage answer;
        answer.MakeConnectAnswer("OK", true);
        bytes += Coded(*answer.Encode());
        return bytes;
    }

    std::string Coded(const char* bytes, int length) {
        const char* coded = coder.Encode(bytes, length);
        return std::string(coded, static_cast<size_t>(coder.GetResultLength()));
    }

    std::string Coded(const IpConnectionData& message) {
        std::string bytes;
        message.WritePieces(false, [this, &bytes](const char* piece, int length) {
            if (length > 0) {
                bytes += Coded(piece, length);
            }
            return true;
        });
        return bytes;
    }

    void SendAll(const std::string& bytes) const {
        send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    int descriptor;
    LineScrambler coder{ExternalLinkClient::kCodingKey, 0};
};

// Reports field updates once a gate opens (or after ten seconds).
class GatedUpdateLog : public UpdateLog {
public:
    static void Record(void* log, const TextString& name, std::unique_ptr<StringList> lines) {
        auto* self = static_cast<GatedUpdateLog*>(log);
        self->gate.wait_for(std::chrono::seconds(10));
        UpdateLog::Record(static_cast<UpdateLog*>(self), name, std::move(lines));
    }
    void Open() { opening.set_value(); }

private:
    std::promise<void> opening;
    std::shared_future<void> gate = opening.get_future().share();
};

// A host that floods a link with pushes of a field while the link's callback is busy: a link in
// update mode drops them, as it asks for the values it uses; one outside it keeps the newest
// value of the field in place of those not yet reported.
TEST(ExternalLinkClientTest, PushesWaitingForTheCallbackKeepOnlyTheNewestValueOfAField) {
    constexpr int kPushes = 1000;
    for (const bool updateMode : {true, false}) {
        SCOPED_TRACE(updateMode);
        const LoopbackListener listener;
        ASSERT_TRUE(listener.IsListening());
        std::thread host([&listener] {
            const int served = listener.Accept(10000);
            RawGroupHost raw(served);
            if (raw.RequestArrives()) {
                raw.SendSignOnAnswerAfterPushes("F", kPushes);
            }
            ClosedByPeer(served);
            close(served);
        });
        GatedUpdateLog log;
        ExternalLinkClient client;
        client.SetCallbacks(&log, &GatedUpdateLog::Record, nullptr, nullptr);
        TextString error;
        EXPECT_TRUE(client.Connect("127.0.0.1", listener.Port(), "G", "pw", updateMode, 0, error))
            << error.GetText();
        log.Open();
        // The pushes came before the sign-on's answer, so their reports wait in the link by now.
        // A stop drops what still waits: outside update mode the last value is awaited first.
        const std::string last = "F=v" + std::to_string(kPushes - 1);
        if (!updateMode) {
            log.WaitForUpdate(last);
        }
        client.Stop();
        host.join();
        const std::vector<std::string> reports = log.WaitFor(0);
        if (updateMode) {
            EXPECT_TRUE(reports.empty()) << reports.size();
        } else {
            EXPECT_LE(reports.size(), 2u);
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.back(), last);
        }
    }
}

// A host that says closedown right after answering a can-update request, its connection left
// open, takes the set-field request that follows on that connection and never answers it. The
// request still waits when the reconnect attempt starts; that attempt fails, and so does the
// request, at once rather than after the answer wait.
TEST(ExternalLinkClientTest, ARequestWaitingThroughAFailedReconnectAttemptFailsWithIt) {
    auto listener = std::make_unique<LoopbackListener>();
    ASSERT_TRUE(listener->IsListening());
    std::thread host([descriptor = listener->Descriptor()] {
        pollfd entry{descriptor, POLLIN, 0};
        const int served = poll(&entry, 1, 10000) == 1 ? accept(descriptor, nullptr, nullptr) : -1;
        if (served < 0) {
            return;
        }
        RawGroupHost raw(served);
        if (raw.RequestArrives()) {
            raw.SendSignOnAnswer();
        }
        if (raw.RequestArrives()) {
            raw.SendCanUpdateAnswerAndClosedown();
        }
        ClosedByPeer(served);
        close(served);
    });
    ExternalLinkClient client;
    TextString error;
    EXPECT_TRUE(client.Connect("127.0.0.1", listener->Port(), "G", "pw", true, 1, error))
        << error.GetText();
    // The reconnect attempt finds no one listening.
    listener.reset();
    const auto start = std::chrono::steady_clock::now();
    client.SetField(Lines({"v"}), "F", false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(client.IsConnected());
    host.join();
}

// A host that takes the connection and never answers the sign-on: the connect fails with the
// time-out within the answer time and leaves the link unconnected.
TEST(ExternalLinkClientTest, SignOnWithoutAnAnswerTimesOutUnconnected) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    std::promise<void> clientDone;
    std::thread host([&listener, done = clientDone.get_future()] {
        const int served = listener.Accept(10000);
        done.wait_for(std::chrono::seconds(20));
        close(served);
    });
    ExternalLinkClient client(std::chrono::milliseconds(300));
    TextString error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Connect("127.0.0.1", listener.Port(), "G", "pw", true, 0, error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_STREQ(error.GetText(), "Attempt to connect timed out without establishing a connection");
    EXPECT_FALSE(client.IsConnected());
    clientDone.set_value();
    host.join();
}

// A host that answers late: the request fails with the time-out, and the late answer is
// dropped, so the next request gets its own. A refusal is an answer, not a failure.
TEST(ExternalLinkClientTest, AnswersThatComeLateAreDroppedAndTheRequestFails) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    std::promise<void> firstFailed;
    std::promise<void> secondFailed;
    std::thread host(
        [&listener, first = firstFailed.get_future(), second = secondFailed.get_future()] {
            const int served = listener.Accept(10000);
            RawGroupHost raw(served);
            if (raw.RequestArrives()) {
                raw.SendSignOnAnswer();
            }
            if (raw.RequestArrives() &&
                first.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
                raw.SendFieldAnswer("value of F");
            }
            if (raw.RequestArrives()) {
                raw.SendFieldAnswer("value of G");
            }
            ExternalLinkMessage canUpdate;
            if (raw.RequestArrives() &&
                second.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
                canUpdate.MakeCanUpdateAnswer(true);
                raw.SendAnswer(canUpdate);
            }
            if (raw.RequestArrives()) {
                canUpdate.MakeCanUpdateAnswer(false);
                raw.SendAnswer(canUpdate);
            }
            ClosedByPeer(served);
            close(served);
        });
    ExternalLinkClient client(std::chrono::milliseconds(300));
    TextString failure;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port(), "G", "pw", true, 0, failure))
        << failure.GetText();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Joined(*client.GetField("F", &failure)), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_STREQ(failure.GetText(), "No answer from the host in time");
    firstFailed.set_value();
    EXPECT_EQ(Joined(*client.GetField("G", &failure)), "value of G");
    EXPECT_STREQ(failure.GetText(), "");
    EXPECT_FALSE(client.CanUpdateField("F", &failure));
    EXPECT_STREQ(failure.GetText(), "No answer from the host in time");
    secondFailed.set_value();
    EXPECT_FALSE(client.CanUpdateField("F", &failure));
    EXPECT_STREQ(failure.GetText(), "");
    EXPECT_TRUE(client.IsConnected());
    client.Disconnect();
    host.join();
}

// The answer time is a limit on the host's silence, not on the whole answer: an answer that
// keeps coming, piece by piece over longer than the answer time and the caller's grace beyond
// it together, arrives whole.
TEST(ExternalLinkClientTest, AnAnswerThatKeepsComingIsWaitedForToItsEnd) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    const std::string value(1024 * 1024, 'f');
    // The host's answers are coded before the client comes: making a megabyte's answer takes
    // seconds under ThreadSanitizer on a loaded machine, which the client would rightly count as
    // the host's silence.
    RawGroupHost raw(-1);
    const std::string signOn = raw.CodedSignOnAnswer();
    ExternalLinkMessage field;
    field.MakeGetFieldAnswer();
    field.SetList(Lines({value.c_str()}));
    const std::string answer = raw.CodedAnswer(field);
    std::thread host([&listener, &raw, &signOn, &answer] {
        const int served = listener.Accept(10000);
        raw.Attach(served);
        if (raw.RequestArrives()) {
            raw.SendCoded(signOn);
        }
        if (raw.RequestArrives()) {
            raw.SendInPieces(answer, 150, std::chrono::milliseconds(100));
        }
        ClosedByPeer(served);
        close(served);
    });
    ExternalLinkClient client(std::chrono::milliseconds(3000));
    TextString failure;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port(), "G", "pw", true, 0, failure))
        << failure.GetText();
    EXPECT_EQ(Joined(*client.GetField("F", &failure)).size(), value.size());
    EXPECT_STREQ(failure.GetText(), "");
    client.Disconnect();
    host.join();
}

// A link statement whose request fails reports the failure, not OK nor a refusal: a wrong
// answer to GET FIELD, and a host that goes away while SET FIELD asks whether it may change the
// field.
TEST_F(ExternalGroupsTest, ALinkStatementsFailedRequestIsItsStatus) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    std::thread host([&listener] {
        const int served = listener.Accept(10000);
        RawGroupHost raw(served);
        if (raw.RequestArrives()) {
            raw.SendSignOnAnswer();
        }
        if (raw.RequestArrives()) {
            ExternalLinkMessage wrong;
            wrong.MakeCanUpdateAnswer(true);
            raw.SendAnswer(wrong);
        }
        raw.RequestArrives();
        close(served);
    });
    StatusVariable status;
    StatusVariable lines;
    groups.LinkConnect("l", "127.0.0.1", listener.Port(), "G", "pw", true, 0, nullptr, &status);
    EXPECT_STREQ(status.GetText().GetText(), "OK");
    groups.LinkGetField("l", "F", &lines, &status);
    EXPECT_STREQ(status.GetText().GetText(),
                 "Illegal answer to get field request received from host");
    groups.LinkSetField("l", "F", nullptr, "v", false, &status);
    EXPECT_TRUE(status.GetText().IsNotEmpty());
    EXPECT_STRNE(status.GetText().GetText(), "OK");
    EXPECT_STRNE(status.GetText().GetText(), "Update of external field 'F' not allowed");
    host.join();
}

TEST(ExternalGroupsHost, LoopbackAndLocalNamesAreThisMachine) {
    EXPECT_TRUE(ExternalGroups::IsLocalHost("127.0.0.1"));
    EXPECT_TRUE(ExternalGroups::IsLocalHost(" LocalHost "));
    EXPECT_TRUE(ExternalGroups::IsLocalHost("127.0.1.1"));
    EXPECT_TRUE(ExternalGroups::IsLocalHost("0.0.0.0"));
    EXPECT_FALSE(ExternalGroups::IsLocalHost("192.0.2.1"));
}

}  // namespace
