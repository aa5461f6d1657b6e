#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "network/IpCodedConnection.h"
#include "network/IpConnectionClient.h"
#include "network/IpConnectionTask.h"
#include "network/IpListener.h"
#include "network/IpNetworkManager.h"
#include "platform/tasking/MessageLoop.h"
#include "support/FreeLoopbackPort.h"

namespace {

constexpr int32_t kMessagingKey = 0x5D2B91E;
constexpr std::uint64_t kTimeoutTimer = 77;

// Notifications left over from earlier connections of this thread.
void DropQueuedMessages() {
    platform::Message message;
    while (platform::MessageLoop::Current().PeekMessage(message, true)) {
    }
}

std::unique_ptr<IpConnectionNotification> NextEvent(IpConnectionClient& client,
                                                    std::uint32_t timeout_ms = 5000) {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    loop.SetTimer(0, kTimeoutTimer, timeout_ms);
    platform::Message message;
    std::unique_ptr<IpConnectionNotification> event;
    while (!event && loop.GetMessage(message) > 0) {
        if (message.message == platform::WM_TIMER && message.wParam == kTimeoutTimer) {
            break;
        }
        event = client.Translate(message);
    }
    loop.KillTimer(0, kTimeoutTimer);
    return event;
}

class EchoTask : public IpConnectionTask {
public:
    static IpConnectionTask* Make(void*) { return new EchoTask(); }

protected:
    void OnMessage(std::unique_ptr<IpConnectionData> message) override { Send(std::move(message)); }
    // A client that goes away without a Closedown ends the task too.
    void OnDisconnect() override { PostThreadMessage(platform::WM_QUIT, 0, 0); }
};

}  // namespace

TEST(IpConnectionClient, FailedConnectionsReportTheirTexts) {
    DropQueuedMessages();
    struct Case {
        const char* host;
        int port;
        const char* text;
    };
    const Case cases[] = {
        {"127.0.0.1", FreeLoopbackPort(), "The network could not make the connection"},
        {"no-such-host.invalid", 5500, "Invalid host address"},
    };
    for (const Case& failing : cases) {
        IpConnectionClient client;
        client.Connect(failing.host, failing.port, kMessagingKey);
        auto event = NextEvent(client);
        ASSERT_TRUE(event) << failing.host;
        EXPECT_EQ(event->kind, IpConnectionNotification::kError) << failing.host;
        EXPECT_STREQ(event->text.GetText(), failing.text);
        EXPECT_FALSE(client.IsConnected());
    }
}

TEST(IpListener, TakenPortFailsWithTheSocketText) {
    int port = FreeLoopbackPort();
    IpListener first;
    ASSERT_TRUE(first.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1"));
    IpListener second;
    EXPECT_FALSE(second.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1"));
    EXPECT_STREQ(second.GetErrorText().GetText(), "The specified address is already in use");
    // A stopped listener has given its port back.
    first.Stop();
    EXPECT_TRUE(second.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1"));
}

TEST(IpConnectionClient, CodedEchoKeepsMessagesInOrder) {
    DropQueuedMessages();
    int port = FreeLoopbackPort();
    IpListener listener;
    ASSERT_TRUE(listener.Start(port, &EchoTask::Make, nullptr, kMessagingKey, nullptr));
    IpConnectionClient client;
    client.Connect("127.0.0.1", port, kMessagingKey);
    auto connected = NextEvent(client);
    ASSERT_TRUE(connected);
    ASSERT_EQ(connected->kind, IpConnectionNotification::kConnected);

    constexpr int32_t kCount = 1000;
    for (int32_t n = 0; n < kCount; ++n) {
        auto message = std::make_unique<IpConnectionData>();
        *message << std::to_string(n).c_str() << n;
        client.Send(std::move(message));
    }
    for (int32_t n = 0; n < kCount; ++n) {
        auto event = NextEvent(client);
        ASSERT_TRUE(event) << n;
        ASSERT_EQ(event->kind, IpConnectionNotification::kMessage) << event->text.GetText();
        std::string text;
        int32_t number = -1;
        *event->message >> text >> number;
        ASSERT_EQ(text, std::to_string(n));
        ASSERT_EQ(number, n);
    }
    client.SendClosedown();
}

TEST(IpConnectionClient, SimpleModeTalksTextLines) {
    DropQueuedMessages();
    int port = FreeLoopbackPort();
    IpListener listener;
    listener.SetSimpleMode(true);
    ASSERT_TRUE(listener.Start(port, &EchoTask::Make, nullptr, 0, nullptr));
    IpConnectionClient client;
    client.SetSimpleMode();
    client.Connect("localhost", port, 0);
    auto connected = NextEvent(client);
    ASSERT_TRUE(connected);
    ASSERT_EQ(connected->kind, IpConnectionNotification::kConnected);
    auto lines = std::make_unique<IpConnectionData>();
    *lines << "a"
           << "b";
    client.Send(std::move(lines));
    std::string received;
    while (received != "ab") {
        auto event = NextEvent(client);
        ASSERT_TRUE(event);
        ASSERT_EQ(event->kind, IpConnectionNotification::kMessage);
        std::string line;
        while (!event->message->IsEmpty()) {
            *event->message >> line;
            received += line;
        }
    }
}

TEST(IpConnectionClient, LabelledClientRejectsAPeerWithoutTheServerLabel) {
    DropQueuedMessages();
    int port = FreeLoopbackPort();
    IpListener listener;
    listener.SetSimpleMode(true);  // sends no label
    ASSERT_TRUE(listener.Start(port, &EchoTask::Make, nullptr, 0, nullptr));
    IpConnectionClient client;
    client.Connect("127.0.0.1", port, 0);
    auto connected = NextEvent(client);
    ASSERT_TRUE(connected);
    ASSERT_EQ(connected->kind, IpConnectionNotification::kConnected);
    // The echo returns the client's own label and frame as text lines.
    auto message = std::make_unique<IpConnectionData>();
    *message << "x\n";
    client.Send(std::move(message));
    auto event = NextEvent(client);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, IpConnectionNotification::kError);
    EXPECT_STREQ(event->text.GetText(), "Label validation error");
}

TEST(IpCodedConnection, LabelSplitOverReadsIsAccepted) {
    IpCodedConnection connection;
    connection.SetCheckLabel(true, IpCodedConnection::kServerLabel);
    TextString first;
    first.AssignBytes("\xB8\xD2", 2);
    EXPECT_TRUE(connection.ValidateLabel(first));
    EXPECT_TRUE(first.IsEmpty());
    TextString rest;
    rest.AssignBytes(
        "\x94\x0C"
        "data",
        6);
    EXPECT_TRUE(connection.ValidateLabel(rest));
    EXPECT_STREQ(rest.GetText(), "data");

    connection.RestartLabelCheck();
    TextString wrong;
    wrong.AssignBytes("\x7A\xC5\xB3\x06", 4);
    EXPECT_FALSE(connection.ValidateLabel(wrong));
}

TEST(IpConnectionClient, DestroyingRightAfterConnectLeavesTheNetworkTaskSound) {
    int port = FreeLoopbackPort();
    IpListener listener;
    ASSERT_TRUE(listener.Start(port, &EchoTask::Make, nullptr, kMessagingKey, nullptr));
    for (int round = 0; round < 1000; ++round) {
        IpConnectionClient client;
        client.Connect("127.0.0.1", port, kMessagingKey);
    }
    DropQueuedMessages();
    IpConnectionClient client;
    client.Connect("127.0.0.1", port, kMessagingKey);
    // The listener may still be serving the thousand connections before it: a loaded machine
    // gets a generous wait.
    auto connected = NextEvent(client, 60000);
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->kind, IpConnectionNotification::kConnected);
}

TEST(IpNetworkManager, LocalAddressesEndWithAnEmptyText) {
    int32_t count = GetLocalAddressCount();
    TextString address;
    GetLocalAddress(address, count);
    EXPECT_TRUE(address.IsEmpty());
    TextString name;
    GetLocalHostName(name);
    EXPECT_FALSE(name.IsEmpty());
}
