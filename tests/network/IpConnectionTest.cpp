#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DebugTracer.h"
#include "network/GetIpErrorMessage.h"
#include "network/IpCodedConnection.h"
#include "network/IpConnectionClient.h"
#include "network/IpConnectionTask.h"
#include "network/IpListener.h"
#include "network/IpNotifyTarget.h"
#include "network/IpOutputBudget.h"
#include "network/IpSimpleConnectionBase.h"
#include "network/IpSimpleConnectionServer.h"
#include "network/IpSimpleConnectionSocket.h"
#include "network/MessageConversation.h"
#include "platform/sockets/SocketError.h"
#include "platform/tasking/MessageLoop.h"
#include "support/FreeLoopbackPort.h"
#include "support/LoopbackListener.h"
#include "support/PlainSocketWrites.h"
#include "support/TempDirectory.h"
#include "support/TemporaryFolderSetting.h"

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
                                                    std::uint32_t timeoutMs = 5000) {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    loop.SetTimer(0, kTimeoutTimer, timeoutMs);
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

// Connects the client to the listener and takes the connection there: served is the server's
// side of it.
void ConnectAndAccept(IpConnectionClient& client, LoopbackListener& server, int& served) {
    client.Connect("127.0.0.1", server.Port(), 0);
    auto connected = NextEvent(client);
    ASSERT_TRUE(connected);
    ASSERT_EQ(connected->kind, IpConnectionNotification::kConnected);
    served = accept(server.Descriptor(), nullptr, nullptr);
    ASSERT_GE(served, 0);
}

class EchoTask : public IpConnectionTask {
public:
    static IpConnectionTask* Make(void*) { return new EchoTask(); }

protected:
    void OnMessage(std::unique_ptr<IpConnectionData> message) override { Send(std::move(message)); }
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
        {"127.0.0.1", 0, "Invalid host address"},
        {"127.0.0.1", 65536, "Invalid host address"},
    };
    for (const Case& failing : cases) {
        IpConnectionClient client;
        client.Connect(failing.host, failing.port, kMessagingKey);
        auto event = NextEvent(client);
        ASSERT_TRUE(event) << failing.host;
        EXPECT_EQ(event->kind, IpConnectionNotification::kError) << failing.host;
        EXPECT_STREQ(event->text.GetText(), failing.text) << failing.port;
        EXPECT_FALSE(client.IsConnected());
    }
}

TEST(IpListener, TakenPortFailsWithTheSocketText) {
    int port = FreeLoopbackPort();
    IpListener first;
    ASSERT_TRUE(first.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1"));
    {
        IpListener second;
        EXPECT_FALSE(second.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1"));
        EXPECT_STREQ(second.GetErrorText().GetText(), "The specified address is already in use");
        // A stopped listener has given its port back.
        first.Stop();
        EXPECT_TRUE(second.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1"));
    }
    // So has a destroyed one.
    EXPECT_TRUE(first.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1"));
    // A listener started again lets go of its port first.
    EXPECT_TRUE(first.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1"))
        << first.GetErrorText().GetText();
}

// A port beyond the range fails the start with the socket text; port 0 lets the system choose,
// and the highest port is one to listen on and connect to.
TEST(IpListener, PortsOfTheRangeAndNoOthers) {
    for (const int port : {-1, 65536}) {
        IpListener listener;
        EXPECT_FALSE(listener.Start(port, &EchoTask::Make, nullptr, 0, "127.0.0.1")) << port;
        EXPECT_STREQ(listener.GetErrorText().GetText(), "Invalid host address") << port;
    }
    IpListener anyPort;
    EXPECT_TRUE(anyPort.Start(0, &EchoTask::Make, nullptr, 0, "127.0.0.1"))
        << anyPort.GetErrorText().GetText();

    constexpr int kHighestPort = 65535;
    IpListener highest;
    ASSERT_TRUE(highest.Start(kHighestPort, &EchoTask::Make, nullptr, kMessagingKey, "127.0.0.1"))
        << highest.GetErrorText().GetText();
    DropQueuedMessages();
    IpConnectionClient client;
    client.Connect("127.0.0.1", kHighestPort, kMessagingKey);
    auto connected = NextEvent(client);
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->kind, IpConnectionNotification::kConnected) << connected->text.GetText();
}

// The system's error numbers read as the texts of the socket errors they stand for; a socket
// error without such a text reads as "TCP/IP error", and a system error as the system says.
TEST(GetIpErrorMessage, SystemErrorsReadAsTheSocketTexts) {
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {EFAULT, "The nSockAddrLen argument is incorrect"},
        {ENFILE, "No more file descriptors are available"},
        {EDESTADDRREQ, "A destination address is required"},
        {EPROTOTYPE, "The specified port is the wrong type for this socket"},
        {EPROTONOSUPPORT, "The specified port is not supported"},
        {ESOCKTNOSUPPORT, "The specified socket type is not supported in this address family"},
        {EAFNOSUPPORT, "Addresses in the specified family cannot be used with this socket"},
        {EADDRNOTAVAIL, "The specified address is not available from the local machine"},
        {ECONNABORTED, "The virtual circuit was aborted due to timeout or other failure"},
        {EPIPE, "The virtual circuit was reset by the remote side"},
        {ESHUTDOWN, "The socket has been shut down"},
        {ECONNREFUSED, "The attempt to connect was rejected"},
        {ENOTSOCK, "The descriptor is not a socket"},
        {EMSGSIZE, "The datagram was too large to fit into the specified buffer and was truncated"},
        {EADDRINUSE, "The specified address is already in use"},
        {ENETDOWN, "The Windows Sockets implementation detected that the network subsystem failed"},
        {ENETUNREACH, "The network cannot be reached from this host at this time"},
        {ENOBUFS, "No buffer space is available. The socket cannot be connected"},
        {EISCONN, "The socket is already connected"},
        {ENOTCONN, "The socket is not connected"},
        {ETIMEDOUT, "Attempt to connect timed out without establishing a connection"},
        {EAGAIN, "The socket is marked as nonblocking and the connection cannot be made"},
        // A socket error without a text of its own.
        {EALREADY, "TCP/IP error"},
        {ENOENT, "No such file or directory"},
    };
    for (const Case& known : cases) {
        TextString text;
        GetIpErrorMessage(text, platform::SocketErrorFromErrno(known.error));
        EXPECT_STREQ(text.GetText(), known.text) << known.error;
    }
    // Socket errors that no system error stands for.
    const Case socketOnly[] = {
        {10022, "Invalid host address"},
        {10036, "A blocking Windows Sockets call is in progress"},
        {10093, "A successful AfxSocketInit must occur before using this API"},
    };
    for (const Case& known : socketOnly) {
        TextString text;
        GetIpErrorMessage(text, known.error);
        EXPECT_STREQ(text.GetText(), known.text) << known.error;
    }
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

// A server whose stream breaks the message layout after a right label cannot be followed: the
// client ends the connection with the text of a communication error.
TEST(IpConnectionClient, ServerThatBreaksTheLayoutEndsTheConnection) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    IpConnectionClient client;
    int served = -1;
    ASSERT_NO_FATAL_FAILURE(ConnectAndAccept(client, server, served));
    // The server's label, then a message of -1 sections.
    const std::string stream("\xB8\xD2\x94\x0C\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 12);
    ASSERT_EQ(send(served, stream.data(), stream.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(stream.size()));
    auto event = NextEvent(client);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, IpConnectionNotification::kError);
    EXPECT_STREQ(event->text.GetText(), "Communication error");
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(ClosedByPeer(served));
    close(served);
}

// A client may queue more than a server's bound before the server reads: nothing is dropped.
TEST(IpConnectionClient, ClientQueuesLargeMessagesForASlowServer) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    IpConnectionClient client;
    client.SetSimpleMode();
    client.Connect("127.0.0.1", server.Port(), 0);
    auto connected = NextEvent(client);
    ASSERT_TRUE(connected);
    ASSERT_EQ(connected->kind, IpConnectionNotification::kConnected);
    const std::string large(8 * 1024 * 1024, 'l');
    for (const char* text : {large.c_str(), "after"}) {
        auto message = std::make_unique<IpConnectionData>();
        message->AddText(text);
        client.Send(std::move(message));
    }
    EXPECT_TRUE(client.IsConnected());
    const int served = accept(server.Descriptor(), nullptr, nullptr);
    ASSERT_GE(served, 0);
    const std::string expected = large + "\r\nafter\r\n";
    // The client's sends go on while its thread runs its loop.
    std::atomic<bool> done{false};
    std::string received;
    std::thread reader([&] {
        std::vector<char> buffer(64 * 1024);
        pollfd reading{served, POLLIN, 0};
        while (received.size() < expected.size() && poll(&reading, 1, 60000) == 1) {
            const ssize_t count = recv(served, buffer.data(), buffer.size(), 0);
            if (count <= 0) {
                break;
            }
            received.append(buffer.data(), static_cast<size_t>(count));
        }
        done = true;
    });
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    loop.SetTimer(0, kTimeoutTimer, 10);
    platform::Message message;
    while (!done && loop.GetMessage(message) > 0) {
        client.Translate(message);
        loop.DispatchMessage(message);
    }
    loop.KillTimer(0, kTimeoutTimer);
    reader.join();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    close(served);
}

namespace {

// The bytes of the message's stream.
std::string StreamOf(const IpConnectionData& message) {
    std::string bytes;
    message.WritePieces(false, [&bytes](const char* piece, int length) {
        bytes.append(piece, static_cast<size_t>(length));
        return true;
    });
    return bytes;
}

// Runs this thread's loop until the client has taken a data notice; false after five seconds.
bool DataNoticeTaken(IpConnectionClient& client) {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    loop.SetTimer(0, kTimeoutTimer, 5000);
    platform::Message message;
    bool taken = false;
    while (!taken && loop.GetMessage(message) > 0) {
        if (message.message == platform::WM_TIMER && message.wParam == kTimeoutTimer) {
            break;
        }
        taken = message.message == IpConnectionClient::kDefaultMessageId &&
                message.wParam == static_cast<std::uint64_t>(IpNotifyTarget::kData);
        client.Translate(message);
    }
    loop.KillTimer(0, kTimeoutTimer);
    return taken;
}

// Reads what the peer has sent within a second.
std::string ReadSent(int descriptor) {
    std::string bytes;
    char buffer[256];
    pollfd reading{descriptor, POLLIN, 0};
    while (poll(&reading, 1, 1000) == 1) {
        const ssize_t count = recv(descriptor, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

}  // namespace

// A client connected anew keeps nothing of its connection before: it sends and checks the labels
// again, and a message cut off by the old connection does not run into the new one's.
TEST(IpConnectionClient, ReconnectStartsAfresh) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    const std::string serverLabel("\xB8\xD2\x94\x0C", 4);
    const std::string clientLabel("\x7A\xC5\xB3\x06", 4);
    IpConnectionClient client;
    // Closed at the end: a close of the old connection's server would reach the new one.
    std::vector<int> servedConnections;
    for (const char* round : {"first", "second"}) {
        SCOPED_TRACE(round);
        int served = -1;
        ASSERT_NO_FATAL_FAILURE(ConnectAndAccept(client, server, served));
        servedConnections.push_back(served);
        // A message without elements sends nothing, not even the label.
        client.Send(std::make_unique<IpConnectionData>());
        IpConnectionData question;
        question << round;
        client.Send(std::make_unique<IpConnectionData>(question));
        EXPECT_EQ(ReadSent(served), clientLabel + StreamOf(question));

        IpConnectionData answer;
        answer << round << 7;
        std::string stream = serverLabel + StreamOf(answer);
        if (std::string(round) == "first") {
            // The answer stops short of its last byte, and the client reads what came.
            stream.pop_back();
        }
        ASSERT_EQ(send(served, stream.data(), stream.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(stream.size()));
        if (std::string(round) == "first") {
            EXPECT_TRUE(DataNoticeTaken(client));
        } else {
            auto event = NextEvent(client);
            ASSERT_TRUE(event);
            ASSERT_EQ(event->kind, IpConnectionNotification::kMessage) << event->text.GetText();
            EXPECT_EQ(StreamOf(*event->message), StreamOf(answer));
        }
    }
    for (const int served : servedConnections) {
        close(served);
    }
}

// A closed client is no longer connected, and hands out nothing that came before the close:
// the notice it left for a second message read together with the first finds none.
TEST(IpConnectionClient, ClosedClientHandsOutNothingMore) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    IpConnectionClient client;
    int served = -1;
    ASSERT_NO_FATAL_FAILURE(ConnectAndAccept(client, server, served));
    IpConnectionData first;
    first << "first";
    IpConnectionData second;
    second << "second";
    const std::string stream =
        std::string("\xB8\xD2\x94\x0C", 4) + StreamOf(first) + StreamOf(second);
    ASSERT_EQ(send(served, stream.data(), stream.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(stream.size()));
    auto event = NextEvent(client);
    ASSERT_TRUE(event);
    ASSERT_EQ(event->kind, IpConnectionNotification::kMessage) << event->text.GetText();
    EXPECT_EQ(StreamOf(*event->message), StreamOf(first));

    client.Close();
    EXPECT_FALSE(client.IsConnected());
    platform::Message message;
    while (platform::MessageLoop::Current().PeekMessage(message, true)) {
        auto later = client.Translate(message);
        EXPECT_FALSE(later && later->kind == IpConnectionNotification::kMessage);
    }
    close(served);
}

// A server that resets the connection ends it for the client, which is no longer connected.
TEST(IpConnectionClient, ServerThatResetsTheConnectionEndsIt) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    IpConnectionClient client;
    int served = -1;
    ASSERT_NO_FATAL_FAILURE(ConnectAndAccept(client, server, served));
    const linger reset{1, 0};
    ASSERT_EQ(setsockopt(served, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    close(served);
    auto event = NextEvent(client);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, IpConnectionNotification::kError);
    EXPECT_STREQ(event->text.GetText(), "Network connection closed");
    EXPECT_FALSE(client.IsConnected());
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

namespace {

constexpr auto kWait = std::chrono::seconds(60);

}  // namespace

// Present when the undefined-behaviour checker runs: its type checks open descriptors of their
// own, and report false faults when none is left.
extern "C" __attribute__((weak)) void __ubsan_handle_dynamic_type_cache_miss();

namespace {

#define SKIP_WHERE_TYPE_CHECKS_NEED_DESCRIPTORS()                                      \
    if (&__ubsan_handle_dynamic_type_cache_miss != nullptr) {                          \
        GTEST_SKIP() << "the type checks of this build need descriptors of their own"; \
    }

// Uses up the process's descriptors but the given count, by a lower limit and copies of one
// descriptor; gives everything back when it goes.
class DescriptorsUsedUp {
public:
    explicit DescriptorsUsedUp(int left) {
        getrlimit(RLIMIT_NOFILE, &saved);
        const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(probe + 64);
        setrlimit(RLIMIT_NOFILE, &lowered);
        taken.push_back(probe);
        for (int copy; (copy = fcntl(probe, F_DUPFD_CLOEXEC, 0)) >= 0;) {
            taken.push_back(copy);
        }
        for (int n = 0; n < left && !taken.empty(); ++n) {
            close(taken.back());
            taken.pop_back();
        }
    }
    ~DescriptorsUsedUp() {
        for (int descriptor : taken) {
            close(descriptor);
        }
        setrlimit(RLIMIT_NOFILE, &saved);
    }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

private:
    rlimit saved{};
    std::vector<int> taken;
};

int ConnectPlain(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (descriptor >= 0 &&
        connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// What the tasks below tell the test, and the gate that holds a task on its first message.
struct TaskWatch {
    std::mutex lock;
    std::condition_variable changed;
    size_t lines = 0;
    bool released = false;
    bool ended = false;
    bool gone = false;

    template <class Condition>
    bool WaitFor(Condition condition) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, kWait, condition);
    }
    template <class Change>
    void Update(Change change) {
        {
            std::lock_guard guard(lock);
            change();
        }
        changed.notify_all();
    }
};

// Counts the lines it receives; waits at its first message until the test releases it, as a
// busy procedure would.
class HeldTask : public IpConnectionTask {
public:
    static IpConnectionTask* Make(void* watch) {
        return new HeldTask(*static_cast<TaskWatch*>(watch));
    }
    explicit HeldTask(TaskWatch& watch) : watch(watch) {}

protected:
    void OnMessage(std::unique_ptr<IpConnectionData> message) override {
        watch.Update([&] { watch.lines += static_cast<size_t>(message->GetElementCount()); });
        watch.WaitFor([this] { return watch.released; });
    }

private:
    TaskWatch& watch;
};

// Echoes every message and tells when it has ended.
class WatchedEchoTask : public IpConnectionTask {
public:
    static IpConnectionTask* Make(void* watch) {
        return new WatchedEchoTask(*static_cast<TaskWatch*>(watch));
    }
    explicit WatchedEchoTask(TaskWatch& watch) : watch(watch) {}
    ~WatchedEchoTask() override {
        watch.Update([this] { watch.gone = true; });
    }

protected:
    void OnMessage(std::unique_ptr<IpConnectionData> message) override { Send(std::move(message)); }
    void OnTaskEnd() override {
        watch.Update([this] { watch.ended = true; });
    }

private:
    TaskWatch& watch;
};

}  // namespace

// While its task is busy with a message, a connection reads no more than its bound: the
// client's sends wait, and nothing is lost once the task goes on.
TEST(IpListener, BusyConnectionStopsReadingAndLosesNothing) {
    const int port = FreeLoopbackPort();
    TaskWatch watch;
    IpListener listener;
    listener.SetSimpleMode(true);
    ASSERT_TRUE(listener.Start(port, &HeldTask::Make, &watch, 0, nullptr));
    const int client = ConnectPlain(port);
    ASSERT_GE(client, 0);
    const std::string line = "a line of a pipelining client\r\n";
    ASSERT_EQ(send(client, line.data(), line.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(line.size()));
    ASSERT_TRUE(watch.WaitFor([&] { return watch.lines == 1; }));

    constexpr size_t kOffered = 64 * 1024 * 1024;
    const size_t written = WriteUntilBlocked(client, line, kOffered);
    EXPECT_LT(written, kOffered / 4);
    watch.Update([&] { watch.released = true; });
    // A line longer than the bound still comes through whole.
    const std::string longLine = std::string(3 * 1024 * 1024, 'x') + "\r\n";
    EXPECT_EQ(WriteUntilBlocked(client, longLine, longLine.size(), 60000), longLine.size());
    shutdown(client, SHUT_WR);
    const size_t sent = 1 + written / line.size() + 1;
    EXPECT_TRUE(watch.WaitFor([&] { return watch.lines == sent; }))
        << watch.lines << " of " << sent;
    close(client);
}

// A client that sends requests and never reads the replies is closed once its replies pile up.
TEST(IpListener, ClientThatDoesNotReadIsClosed) {
    const int port = FreeLoopbackPort();
    TaskWatch watch;
    IpListener listener;
    listener.SetSimpleMode(true);
    ASSERT_TRUE(listener.Start(port, &WatchedEchoTask::Make, &watch, 0, nullptr));
    const int client = ConnectPlain(port);
    ASSERT_GE(client, 0);
    const std::string line = std::string(100 * 1024, 'r') + "\r\n";
    WriteUntilBlocked(client, line, 64 * 1024 * 1024);
    EXPECT_TRUE(watch.WaitFor([&] { return watch.ended; }));
    close(client);
}

namespace {

// A coded client that connects to the port now is served.
void ExpectACodedClientConnects(int port) {
    DropQueuedMessages();
    IpConnectionClient client;
    client.Connect("127.0.0.1", port, kMessagingKey);
    auto connected = NextEvent(client, 60000);
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->kind, IpConnectionNotification::kConnected);
}

}  // namespace

// With no descriptor left to accept a connection with, the client is closed and the listener
// goes on serving.
TEST(IpListener, ConnectionThatCannotBeServedIsClosed) {
    SKIP_WHERE_TYPE_CHECKS_NEED_DESCRIPTORS();
    const int port = FreeLoopbackPort();
    IpListener listener;
    ASSERT_TRUE(listener.Start(port, &EchoTask::Make, nullptr, kMessagingKey, nullptr));
    int refused = -1;
    bool closed = false;
    {
        // One descriptor left: the client's.
        DescriptorsUsedUp used(1);
        refused = ConnectPlain(port);
        ASSERT_GE(refused, 0);
        closed = ClosedByPeer(refused);
    }
    close(refused);
    EXPECT_TRUE(closed);
    ExpectACodedClientConnects(port);
}

namespace {

// Hands out no task for the first connections, then tasks that refuse to start, then echo
// tasks; the listener's thread alone calls it.
struct RefusalPlan {
    int withoutTask = 0;
    int refusingStart = 0;
};

class RefusingTask : public IpConnectionTask {
public:
    static IpConnectionTask* Make(void* argument) {
        auto& plan = *static_cast<RefusalPlan*>(argument);
        if (plan.withoutTask > 0) {
            --plan.withoutTask;
            return nullptr;
        }
        if (plan.refusingStart > 0) {
            --plan.refusingStart;
            return new RefusingTask();
        }
        return new EchoTask();
    }

protected:
    bool OnConnectionStart() override { return false; }
    void OnMessage(std::unique_ptr<IpConnectionData>) override {}
};

}  // namespace

// A connection the listener gets no task for, or whose task refuses to start (its owner is
// shutting down), is closed at once; the next one is served.
TEST(IpListener, ConnectionWithoutATaskIsClosedAndTheNextServed) {
    for (const RefusalPlan given : {RefusalPlan{1, 0}, RefusalPlan{0, 1}}) {
        RefusalPlan plan = given;
        const int port = FreeLoopbackPort();
        IpListener listener;
        ASSERT_TRUE(listener.Start(port, &RefusingTask::Make, &plan, kMessagingKey, nullptr));
        const int refused = ConnectPlain(port);
        ASSERT_GE(refused, 0);
        EXPECT_TRUE(ClosedByPeer(refused)) << given.withoutTask;
        close(refused);
        ExpectACodedClientConnects(port);
    }
}

// A conversation on a thread that cannot get its message loop ends with the socket's text.
TEST(MessageConversation, NoDescriptorLeftGivesTheSocketText) {
    SKIP_WHERE_TYPE_CHECKS_NEED_DESCRIPTORS();
    const int port = FreeLoopbackPort();
    TextString answer;
    {
        DescriptorsUsedUp used(0);
        std::thread conversation([&answer, port] {
            MessageConversation talk(false);
            std::unique_ptr<IpConnectionData> reply;
            answer = talk.Run(
                "127.0.0.1", port,
                [](IpConnectionData& message, TextString&) {
                    message.AddText("x");
                    return true;
                },
                reply);
        });
        conversation.join();
    }
    EXPECT_STREQ(answer.GetText(), "No more file descriptors are available");
}

namespace {

// Echoes every message and records whether its partner sent a Closedown before the end.
class EndingWatchTask : public IpConnectionTask {
public:
    struct Ending {
        std::mutex lock;
        std::condition_variable changed;
        bool closedown = false;
        bool ended = false;
    };

    static IpConnectionTask* Make(void* ending) {
        return new EndingWatchTask(*static_cast<Ending*>(ending));
    }
    explicit EndingWatchTask(Ending& ending) : ending(ending) {}

protected:
    void OnMessage(std::unique_ptr<IpConnectionData> message) override { Send(std::move(message)); }
    bool OnClientClosedown() override {
        std::lock_guard guard(ending.lock);
        ending.closedown = true;
        return true;
    }
    // Notifies under the lock: the test may end and free the record once it sees the end.
    void OnDisconnect() override {
        std::lock_guard guard(ending.lock);
        ending.ended = true;
        ending.changed.notify_all();
    }

private:
    Ending& ending;
};

}  // namespace

TEST(MessageConversation, TheClientEndsWithAClosedownOnceTheReplyIsIn) {
    const int port = FreeLoopbackPort();
    EndingWatchTask::Ending ending;
    IpListener listener;
    ASSERT_TRUE(listener.Start(port, &EndingWatchTask::Make, &ending, kMessagingKey, nullptr));
    MessageConversation talk(false);
    std::unique_ptr<IpConnectionData> reply;
    const TextString answer = talk.Run(
        "127.0.0.1", port,
        [](IpConnectionData& message, TextString&) {
            message.AddText("question");
            return true;
        },
        reply);
    EXPECT_STREQ(answer.GetText(), "OK");
    ASSERT_TRUE(reply);
    std::unique_lock guard(ending.lock);
    ASSERT_TRUE(ending.changed.wait_for(guard, kWait, [&] { return ending.ended; }));
    EXPECT_TRUE(ending.closedown);
}

namespace {

// Reads one CR LF line; empty when none comes within a minute or the peer closes first.
std::string ReadLine(int descriptor) {
    std::string line;
    char next = 0;
    pollfd entry{descriptor, POLLIN, 0};
    while (poll(&entry, 1, 60000) == 1 && recv(descriptor, &next, 1, 0) == 1) {
        line += next;
        if (line.ends_with("\r\n")) {
            return line.substr(0, line.size() - 2);
        }
    }
    return "";
}

bool SendPlain(int descriptor, const std::string& bytes) {
    return send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

bool SendLine(int descriptor, const std::string& text) {
    return SendPlain(descriptor, text + "\r\n");
}

// Echoes every line but "hold", which holds the connection's messages until the test sends
// the release command; the answer to "hold" comes with the release.
class ParkingTask : public IpConnectionTask {
public:
    static constexpr std::int64_t kRelease = kFirstOwnCommand;

    struct Parked {
        std::mutex lock;
        std::condition_variable changed;
        std::optional<Address> address;
        int holds = 0;
    };

    static IpConnectionTask* Make(void* parked) {
        return new ParkingTask(*static_cast<Parked*>(parked));
    }
    explicit ParkingTask(Parked& parked) : parked(parked) {}

protected:
    void OnMessage(std::unique_ptr<IpConnectionData> message) override {
        TextString text;
        message->GetNextText(text);
        if (text == "hold") {
            HoldMessages();
            {
                std::lock_guard guard(parked.lock);
                parked.address = GetAddress();
                ++parked.holds;
            }
            parked.changed.notify_all();
            return;
        }
        auto echo = std::make_unique<IpConnectionData>();
        echo->AddText(text.GetText());
        Send(std::move(echo));
    }
    void OnCommand(std::int64_t command) override {
        if (command == kRelease) {
            auto answer = std::make_unique<IpConnectionData>();
            answer->AddText("released");
            Send(std::move(answer));
            ReleaseMessages();
        }
    }

private:
    Parked& parked;
};

// A simple-mode listener of parking tasks, and two plain clients of it.
struct ParkingListener {
    ParkingListener() {
        listener.SetSimpleMode(true);
        started = listener.Start(port, &ParkingTask::Make, &parked, 0, nullptr);
        held = ConnectPlain(port);
        other = ConnectPlain(port);
    }
    ~ParkingListener() {
        close(held);
        close(other);
    }
    ParkingListener(const ParkingListener&) = delete;
    ParkingListener& operator=(const ParkingListener&) = delete;

    bool Ready() const { return started && held >= 0 && other >= 0; }

    const int port = FreeLoopbackPort();
    ParkingTask::Parked parked;
    IpListener listener;
    bool started = false;
    int held = -1;
    int other = -1;
};

}  // namespace

// All connections of a listener share its loop: one held connection keeps its later messages
// back without holding up the others, and open connections are served on after the listener
// stops until they end.
TEST(IpListener, ConnectionsShareOneLoopAndOutliveTheListener) {
    ParkingListener parking;
    ASSERT_TRUE(parking.Ready());
    const int held = parking.held;
    const int other = parking.other;
    ParkingTask::Parked& parked = parking.parked;
    ASSERT_TRUE(SendLine(held, "hold"));
    {
        std::unique_lock guard(parked.lock);
        ASSERT_TRUE(
            parked.changed.wait_for(guard, kWait, [&] { return parked.address.has_value(); }));
    }
    ASSERT_TRUE(SendLine(held, "after the hold"));
    ASSERT_TRUE(SendLine(other, "one"));
    EXPECT_EQ(ReadLine(other), "one");

    parking.listener.Stop();
    EXPECT_LT(ConnectPlain(parking.port), 0);
    ASSERT_TRUE(SendLine(other, "two"));
    EXPECT_EQ(ReadLine(other), "two");
    ASSERT_TRUE(IpConnectionTask::PostCommand(*parked.address, ParkingTask::kRelease));
    EXPECT_EQ(ReadLine(held), "released");
    EXPECT_EQ(ReadLine(held), "after the hold");
}

namespace {

// Holds its messages from the start until the release command, and counts their lines.
class HoldingTask : public IpConnectionTask {
public:
    static constexpr std::int64_t kRelease = kFirstOwnCommand;

    struct Held {
        TaskWatch watch;
        std::optional<Address> address;
    };

    static IpConnectionTask* Make(void* held) { return new HoldingTask(*static_cast<Held*>(held)); }
    explicit HoldingTask(Held& held) : held(held) {}

protected:
    bool OnConnected() override {
        HoldMessages();
        held.watch.Update([this] { held.address = GetAddress(); });
        return true;
    }
    void OnMessage(std::unique_ptr<IpConnectionData> message) override {
        held.watch.Update(
            [&] { held.watch.lines += static_cast<size_t>(message->GetElementCount()); });
    }
    void OnCommand(std::int64_t command) override {
        if (command == kRelease) {
            ReleaseMessages();
        }
    }

private:
    Held& held;
};

}  // namespace

// A connection whose messages are held from its start stops reading at its bound, also when
// no message has been taken yet, and reads on once they are released: nothing is lost.
TEST(IpListener, HeldConnectionReadsOnOnceReleased) {
    const int port = FreeLoopbackPort();
    HoldingTask::Held held;
    IpListener listener;
    listener.SetSimpleMode(true);
    ASSERT_TRUE(listener.Start(port, &HoldingTask::Make, &held, 0, nullptr));
    const int client = ConnectPlain(port);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(held.watch.WaitFor([&] { return held.address.has_value(); }));

    const std::string line = "a line of a pipelining client\r\n";
    constexpr size_t kOffered = 64 * 1024 * 1024;
    const size_t written = WriteUntilBlocked(client, line, kOffered);
    EXPECT_LT(written, kOffered / 4);
    ASSERT_TRUE(IpConnectionTask::PostCommand(*held.address, HoldingTask::kRelease));
    // Ends the last line, whole or cut off by the block.
    ASSERT_TRUE(SendLine(client, ""));
    shutdown(client, SHUT_WR);
    const size_t sent = written / line.size() + 1;
    EXPECT_TRUE(held.watch.WaitFor([&] { return held.watch.lines == sent; }))
        << held.watch.lines << " of " << sent;
    close(client);
}

// A partner that sends on and ends its stream while its messages are held is served every
// message and answered, each hold of them included, before its connection ends.
TEST(IpListener, PartnerThatClosesWhileHeldIsServedToTheEnd) {
    ParkingListener parking;
    ASSERT_TRUE(parking.Ready());
    const int held = parking.held;
    const int other = parking.other;
    ParkingTask::Parked& parked = parking.parked;
    const auto holdsReach = [&parked](int count) {
        std::unique_lock guard(parked.lock);
        return parked.changed.wait_for(guard, kWait, [&] { return parked.holds == count; });
    };
    ASSERT_TRUE(SendLine(held, "hold"));
    ASSERT_TRUE(holdsReach(1));
    ASSERT_TRUE(SendLine(held, "hold"));
    shutdown(held, SHUT_WR);
    // Rounds of the shared loop, in which the held connection reads on to the end of its
    // partner's stream.
    for (const char* probe : {"one", "two", "three"}) {
        ASSERT_TRUE(SendLine(other, probe));
        ASSERT_EQ(ReadLine(other), probe);
    }
    ASSERT_TRUE(IpConnectionTask::PostCommand(*parked.address, ParkingTask::kRelease));
    EXPECT_EQ(ReadLine(held), "released");
    ASSERT_TRUE(holdsReach(2));
    ASSERT_TRUE(IpConnectionTask::PostCommand(*parked.address, ParkingTask::kRelease));
    EXPECT_EQ(ReadLine(held), "released");
    EXPECT_TRUE(ClosedByPeer(held));
}

namespace {

// Echoes every message and tells the test its partner's address once it is connected, and
// when it has ended.
class PeerEchoTask : public IpConnectionTask {
public:
    struct Seen {
        TaskWatch watch;
        bool connected = false;
        std::string peer;
        int peerPort = 0;
        bool messaged = false;
        std::string peerAtFirstMessage;
    };

    static IpConnectionTask* Make(void* seen) {
        return new PeerEchoTask(*static_cast<Seen*>(seen));
    }
    explicit PeerEchoTask(Seen& seen) : seen(seen) {}

protected:
    bool OnConnected() override {
        seen.watch.Update([this] {
            seen.connected = true;
            seen.peer = GetPeerAddress().GetText();
            seen.peerPort = GetPeerPort();
        });
        return true;
    }
    void OnMessage(std::unique_ptr<IpConnectionData> message) override {
        seen.watch.Update([this] {
            seen.messaged = true;
            seen.peerAtFirstMessage = GetPeerAddress().GetText();
        });
        Send(std::move(message));
    }
    void OnTaskEnd() override {
        seen.watch.Update([this] { seen.watch.ended = true; });
    }

private:
    Seen& seen;
};

int LocalPort(int descriptor) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

}  // namespace

// A connection knows its partner from the start and takes its first line whether it came with
// the connection, after the connection was served, or not at all (the partner just closed).
TEST(IpListener, FirstLineIsTakenWheneverItComes) {
    enum class Client { kSendsAtOnce, kSendsOnceServed, kClosesAtOnce };
    for (const Client client :
         {Client::kSendsAtOnce, Client::kSendsOnceServed, Client::kClosesAtOnce}) {
        SCOPED_TRACE(static_cast<int>(client));
        const int port = FreeLoopbackPort();
        PeerEchoTask::Seen seen;
        IpListener listener;
        listener.SetSimpleMode(true);
        ASSERT_TRUE(listener.Start(port, &PeerEchoTask::Make, &seen, 0, nullptr));
        const int connection = ConnectPlain(port);
        ASSERT_GE(connection, 0);
        if (client == Client::kSendsAtOnce) {
            ASSERT_TRUE(SendLine(connection, "at once"));
        } else if (client == Client::kClosesAtOnce) {
            shutdown(connection, SHUT_WR);
        }
        ASSERT_TRUE(seen.watch.WaitFor([&] { return seen.connected; }));
        EXPECT_EQ(seen.peer, "127.0.0.1");
        EXPECT_EQ(seen.peerPort, LocalPort(connection));
        switch (client) {
            case Client::kSendsAtOnce:
                EXPECT_EQ(ReadLine(connection), "at once");
                ASSERT_TRUE(seen.watch.WaitFor([&] { return seen.messaged; }));
                EXPECT_EQ(seen.peerAtFirstMessage, "127.0.0.1");
                break;
            case Client::kSendsOnceServed:
                ASSERT_TRUE(SendLine(connection, "later"));
                EXPECT_EQ(ReadLine(connection), "later");
                ASSERT_TRUE(seen.watch.WaitFor([&] { return seen.messaged; }));
                EXPECT_EQ(seen.peerAtFirstMessage, "127.0.0.1");
                break;
            case Client::kClosesAtOnce:
                EXPECT_TRUE(seen.watch.WaitFor([&] { return seen.watch.ended; }));
                break;
        }
        close(connection);
        EXPECT_TRUE(seen.watch.WaitFor([&] { return seen.watch.ended; }));
    }
}

namespace {

constexpr std::uint32_t kNoticeMessage = platform::WM_USER + 40;

// The codes of the notices of the given message now queued for this thread, in their order.
// Every other message goes to its window as the loop would send it: a connection's own timer
// taken here and dropped would never fire.
std::vector<std::uint64_t> QueuedNotices(std::uint32_t messageId = kNoticeMessage) {
    std::vector<std::uint64_t> codes;
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    platform::Message message;
    while (loop.PeekMessage(message, true)) {
        if (message.message == messageId) {
            codes.push_back(message.wParam);
        } else {
            loop.DispatchMessage(message);
        }
    }
    return codes;
}

}  // namespace

// Data that comes before the connection is told is told right after it, once for each notice.
TEST(IpNotifyTarget, DataIsNeverToldBeforeTheConnection) {
    DropQueuedMessages();
    IpNotifyTarget target;
    target.Set(kNoticeMessage, 0, 0);
    target.SetParameter(42);
    target.Post(IpNotifyTarget::kData);
    target.Post(IpNotifyTarget::kData);
    target.Post(IpNotifyTarget::kError);
    EXPECT_EQ(QueuedNotices(), std::vector<std::uint64_t>{IpNotifyTarget::kError});
    target.Post(IpNotifyTarget::kConnected);
    target.Post(IpNotifyTarget::kData);
    EXPECT_EQ(QueuedNotices(),
              (std::vector<std::uint64_t>{IpNotifyTarget::kConnected, IpNotifyTarget::kData,
                                          IpNotifyTarget::kData, IpNotifyTarget::kData}));

    // A new start forgets the connection and what was held back.
    target.Post(IpNotifyTarget::kConnected);
    target.Set(kNoticeMessage, 0, 0);
    target.Post(IpNotifyTarget::kData);
    EXPECT_EQ(QueuedNotices(), std::vector<std::uint64_t>{IpNotifyTarget::kConnected});
    target.Set(kNoticeMessage, 0, 0);
    target.Post(IpNotifyTarget::kConnected);
    platform::Message message;
    ASSERT_TRUE(platform::MessageLoop::Current().PeekMessage(message, true));
    EXPECT_EQ(message.wParam, static_cast<std::uint64_t>(IpNotifyTarget::kConnected));
    EXPECT_EQ(message.lParam, 42);
    EXPECT_TRUE(QueuedNotices().empty());
}

namespace {

// Runs this thread's loop until the condition holds; false when it does not within a minute.
template <class Condition>
bool PumpUntil(Condition condition) {
    constexpr std::uint64_t kTick = 78;
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    loop.SetTimer(0, kTick, 10);
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    platform::Message message;
    bool held = condition();
    while (!held && std::chrono::steady_clock::now() < deadline && loop.GetMessage(message) > 0) {
        loop.DispatchMessage(message);
        held = condition();
    }
    loop.KillTimer(0, kTick);
    return held;
}

// Runs this thread's loop until a notice of the code comes; false when none comes in time.
bool PumpUntilNotice(std::uint64_t code) {
    bool seen = false;
    return PumpUntil([&seen, code] {
        for (const std::uint64_t queued : QueuedNotices()) {
            seen = seen || queued == code;
        }
        return seen;
    });
}

// The peer has closed the connection: its end reads as end of stream now.
bool ClosedNow(int descriptor) {
    char byte = 0;
    return recv(descriptor, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

}  // namespace

// A server keeps connections waiting only while its count has room for them beside the
// connections being served; one more is closed at once, and room made takes the next.
TEST(IpSimpleConnectionServer, ConnectionBeyondTheCountIsClosed) {
    DropQueuedMessages();
    const int port = FreeLoopbackPort();
    auto count = std::make_shared<IpConnectionCount>(2);
    count->AddTask();
    IpSimpleConnectionServer server;
    server.Start("127.0.0.1", port, kNoticeMessage, 0, 0, count);
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kListening)) << server.GetErrorText().GetText();

    const int waiting = ConnectPlain(port);
    ASSERT_GE(waiting, 0);
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kConnectionWaiting));
    const int beyond = ConnectPlain(port);
    ASSERT_GE(beyond, 0);
    EXPECT_TRUE(PumpUntil([&] { return ClosedNow(beyond); }));
    EXPECT_FALSE(ClosedNow(waiting));

    count->RemoveTask();
    const int next = ConnectPlain(port);
    ASSERT_GE(next, 0);
    EXPECT_TRUE(PumpUntilNotice(IpNotifyTarget::kConnectionWaiting));
    EXPECT_TRUE(server.TakeWaitingConnection());
    EXPECT_TRUE(server.TakeWaitingConnection());
    EXPECT_FALSE(server.TakeWaitingConnection());

    // A socket asked to serve where no connection waits reports it.
    QueuedNotices();
    IpSimpleConnectionSocket socket;
    socket.Accept(server, kNoticeMessage, 0, 4096, 0);
    EXPECT_EQ(QueuedNotices(), std::vector<std::uint64_t>{IpNotifyTarget::kError});
    EXPECT_STREQ(socket.GetErrorText().GetText(), "No connection waiting to be accepted");
    for (const int descriptor : {waiting, beyond, next}) {
        close(descriptor);
    }
}

// A burst of clients connects at once while the server's loop is busy elsewhere: the system
// completes every connection and keeps it for the server, as many as its own limit allows, so
// that none waits seconds for its connection request to be sent again.
TEST(IpSimpleConnectionServer, ConnectionsOfABurstWaitForTheServerCompleted) {
    DropQueuedMessages();
    IpSimpleConnectionServer server;
    const int port = FreeLoopbackPort();
    server.Start("127.0.0.1", port, kNoticeMessage, 0, 0, nullptr);
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kListening)) << server.GetErrorText().GetText();

    // The loop does not run from here on: nothing is accepted.
    constexpr int kClients = 40;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<pollfd> clients;
    for (int count = 0; count < kClients; ++count) {
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(client, 0);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        clients.push_back(pollfd{client, POLLOUT, 0});
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int connected = 0;
    while (connected < kClients && std::chrono::steady_clock::now() < deadline) {
        poll(clients.data(), clients.size(), 100);
        connected =
            static_cast<int>(std::count_if(clients.begin(), clients.end(), [](const pollfd& each) {
                return each.revents & POLLOUT;
            }));
    }
    EXPECT_EQ(connected, kClients);
    for (const pollfd& client : clients) {
        close(client.fd);
    }
}

namespace {

// The peer has acknowledged every byte sent on the descriptor: they wait in its receive queue.
bool Delivered(int descriptor) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int unacknowledged = 0;
    while (ioctl(descriptor, TIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    return unacknowledged == 0;
}

// Reads the given count of bytes, or until the peer ends the stream or sends nothing for ten
// seconds.
std::string ReadBytes(int descriptor, size_t count = std::string::npos) {
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    pollfd reading{descriptor, POLLIN, 0};
    while (bytes.size() < count && poll(&reading, 1, 10000) == 1) {
        const ssize_t read =
            recv(descriptor, buffer.data(), std::min(buffer.size(), count - bytes.size()), 0);
        if (read <= 0) {
            break;
        }
        bytes.append(buffer.data(), static_cast<size_t>(read));
    }
    return bytes;
}

// Starts the server on a free loopback port and waits until it listens; the port, or -1.
int StartListening(IpSimpleConnectionServer& server) {
    const int port = FreeLoopbackPort();
    server.Start("127.0.0.1", port, kNoticeMessage, 0, 0, nullptr);
    if (!PumpUntilNotice(IpNotifyTarget::kListening)) {
        ADD_FAILURE() << server.GetErrorText().GetText();
        return -1;
    }
    return port;
}

// Connects a plain client to the server's port and serves it on the socket with the stall
// limit; the client's descriptor, or -1.
int ServeClient(IpSimpleConnectionServer& server, int port, IpSimpleConnectionSocket& socket,
                std::chrono::milliseconds limit) {
    const int client = ConnectPlain(port);
    if (client >= 0 && PumpUntilNotice(IpNotifyTarget::kConnectionWaiting)) {
        socket.SetStalledMessageLimit(limit);
        socket.Accept(server, kNoticeMessage, 0, 4096, 0);
    }
    return client;
}

}  // namespace

// A served connection reads what its partner sent before it was served at once: the first
// message is there to take when the connection is told.
TEST(IpSimpleConnectionSocket, ServedConnectionHandsOutWhatCameFirstAtOnce) {
    DropQueuedMessages();
    IpSimpleConnectionServer server;
    const int port = StartListening(server);
    ASSERT_GE(port, 0);
    const int client = ConnectPlain(port);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kConnectionWaiting));
    ASSERT_TRUE(SendLine(client, "first"));
    ASSERT_TRUE(Delivered(client));

    IpSimpleConnectionSocket socket;
    socket.Accept(server, kNoticeMessage, 0, 4096, 0);
    std::unique_ptr<IpConnectionData> first = socket.ReceiveData(true);
    ASSERT_TRUE(first);
    TextString line;
    first->GetNextText(line);
    EXPECT_STREQ(line.GetText(), "first");
    EXPECT_EQ(QueuedNotices(),
              (std::vector<std::uint64_t>{IpNotifyTarget::kConnected, IpNotifyTarget::kData}));
    close(client);
}

// A served connection whose partner has sent part of a message and nothing more is closed once
// the limit has passed since its last bytes. One that is idle between messages stays, and so
// does one whose owner has not taken the whole messages that came.
TEST(IpSimpleConnectionSocket, PartnerStoppedInsideAMessageIsClosedAfterTheLimit) {
    DropQueuedMessages();
    IpSimpleConnectionServer server;
    const int port = StartListening(server);
    ASSERT_GE(port, 0);
    constexpr std::chrono::milliseconds kLimit(300);
    const auto serve = [&server, port](IpSimpleConnectionSocket& socket) {
        return ServeClient(server, port, socket, kLimit);
    };
    const auto text = [](const std::unique_ptr<IpConnectionData>& message) {
        TextString line;
        if (message) {
            message->GetNextText(line);
        }
        return std::string(line.GetText());
    };
    IpSimpleConnectionSocket idle;
    IpSimpleConnectionSocket held;
    IpSimpleConnectionSocket stalled;
    const int idleClient = serve(idle);
    const int heldClient = serve(held);
    const int stalledClient = serve(stalled);
    ASSERT_GE(idleClient, 0);
    ASSERT_GE(heldClient, 0);
    ASSERT_GE(stalledClient, 0);

    std::unique_ptr<IpConnectionData> taken;
    ASSERT_TRUE(SendLine(idleClient, "one"));
    ASSERT_TRUE(PumpUntil([&] { return (taken = idle.ReceiveData(true)) != nullptr; }));
    EXPECT_EQ(text(taken), "one");
    // The held connection's owner takes the whole line and finds the rest under way, then
    // takes nothing more once the message is whole.
    ASSERT_TRUE(SendPlain(heldClient, "a\r\npar"));
    ASSERT_TRUE(PumpUntil([&] { return (taken = held.ReceiveData(true)) != nullptr; }));
    EXPECT_EQ(text(taken), "a");
    EXPECT_FALSE(held.ReceiveData(true));
    ASSERT_TRUE(SendPlain(heldClient, "t\r\n"));
    ASSERT_TRUE(Delivered(heldClient));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendPlain(stalledClient, "par"));
    EXPECT_TRUE(PumpUntil([&] {
        idle.ReceiveData(true);
        stalled.ReceiveData(true);
        return ClosedNow(stalledClient);
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLimit);
    EXPECT_FALSE(ClosedNow(idleClient));
    EXPECT_FALSE(ClosedNow(heldClient));
    EXPECT_EQ(text(held.ReceiveData(true)), "part");
    ASSERT_TRUE(SendLine(idleClient, "two"));
    ASSERT_TRUE(PumpUntil([&] { return (taken = idle.ReceiveData(true)) != nullptr; }));
    EXPECT_EQ(text(taken), "two");
    for (const int descriptor : {idleClient, heldClient, stalledClient}) {
        close(descriptor);
    }
}

// A partner that goes on sending a message a piece at a time, each well within the limit, is
// not closed however long the whole message takes.
TEST(IpSimpleConnectionSocket, PartnerSendingAMessageSlowlyStays) {
    DropQueuedMessages();
    IpSimpleConnectionServer server;
    const int port = StartListening(server);
    ASSERT_GE(port, 0);
    const int client = ConnectPlain(port);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kConnectionWaiting));
    constexpr std::chrono::milliseconds kLimit(2000);
    constexpr std::chrono::milliseconds kPause(100);
    IpSimpleConnectionSocket socket;
    socket.SetStalledMessageLimit(kLimit);
    socket.Accept(server, kNoticeMessage, 0, 4096, 0);
    const std::string piece = "slow";
    std::string sent;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kLimit * 2) {
        ASSERT_TRUE(SendPlain(client, piece));
        sent += piece;
        const auto next = std::chrono::steady_clock::now() + kPause;
        ASSERT_TRUE(PumpUntil([&] {
            EXPECT_FALSE(socket.ReceiveData(true));
            return std::chrono::steady_clock::now() >= next;
        }));
        ASSERT_FALSE(ClosedNow(client));
    }
    ASSERT_TRUE(SendLine(client, ""));
    std::unique_ptr<IpConnectionData> whole;
    ASSERT_TRUE(PumpUntil([&] { return (whole = socket.ReceiveData(true)) != nullptr; }));
    TextString line;
    whole->GetNextText(line);
    EXPECT_EQ(std::string(line.GetText()), sent);
    close(client);
}

// Only a served connection is watched for a stall: one this side made waits for the rest of its
// partner's message however long it takes.
TEST(IpSimpleConnectionSocket, OutgoingConnectionWaitsInsideAMessage) {
    DropQueuedMessages();
    LoopbackListener partner;
    ASSERT_TRUE(partner.IsListening());
    constexpr std::chrono::milliseconds kLimit(300);
    IpSimpleConnectionSocket socket;
    socket.SetStalledMessageLimit(kLimit);
    socket.Connect("127.0.0.1", partner.Port(), kNoticeMessage, 0, 4096, 0);
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kConnected)) << socket.GetErrorText().GetText();
    const int served = partner.Accept(10000);
    ASSERT_GE(served, 0);
    ASSERT_TRUE(SendPlain(served, "par"));
    const auto until = std::chrono::steady_clock::now() + kLimit * 3;
    ASSERT_TRUE(PumpUntil([&] {
        EXPECT_FALSE(socket.ReceiveData(true));
        return std::chrono::steady_clock::now() >= until;
    }));
    ASSERT_FALSE(ClosedNow(served));
    ASSERT_TRUE(SendLine(served, "t"));
    std::unique_ptr<IpConnectionData> whole;
    ASSERT_TRUE(PumpUntil([&] { return (whole = socket.ReceiveData(true)) != nullptr; }));
    TextString line;
    whole->GetNextText(line);
    EXPECT_STREQ(line.GetText(), "part");
    close(served);
}

// A connection closed while some of its messages still wait for the partner to take them sends
// them, as far as the system takes them, before it ends the stream.
TEST(IpSimpleConnectionSocket, CloseSendsWhatIsStillQueued) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    IpSimpleConnectionSocket socket;
    const auto sendLate = [&socket] {
        auto late = std::make_unique<IpConnectionData>();
        late->AddText("late");
        socket.SendData(std::move(late), true);
    };
    socket.Connect("127.0.0.1", server.Port(), kNoticeMessage, 0, 4096, 0);
    // Nothing goes before the connection is made.
    sendLate();
    EXPECT_STREQ(socket.GetErrorText().GetText(), "Network not connected to host");
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kConnected)) << socket.GetErrorText().GetText();
    const int served = accept(server.Descriptor(), nullptr, nullptr);
    ASSERT_GE(served, 0);

    // Messages until the system takes no more of them: the partner does not read yet.
    const std::string chunk(64 * 1024, 'q');
    std::string expected;
    for (int sent = 0; sent < 1024 && socket.GetUnsentBytes() == 0; ++sent) {
        auto message = std::make_unique<IpConnectionData>();
        message->AddText(chunk.c_str());
        socket.SendData(std::move(message), true);
        expected += chunk + "\r\n";
    }
    const size_t unsent = socket.GetUnsentBytes();
    ASSERT_GT(unsent, 0u);
    std::string received = ReadBytes(served, expected.size() - unsent);
    ASSERT_EQ(received.size(), expected.size() - unsent);

    socket.Close();
    EXPECT_FALSE(socket.IsConnected());
    received += ReadBytes(served);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_TRUE(ClosedNow(served));

    // A closed connection knows no partner and sends nothing more.
    TextString peer("kept?");
    int peerPort = 7;
    socket.GetPeerName(peer, peerPort);
    EXPECT_TRUE(peer.IsEmpty());
    EXPECT_EQ(peerPort, 0);
    sendLate();
    EXPECT_STREQ(socket.GetErrorText().GetText(), "Network not connected to host");
    close(served);
}

namespace {

// Turns the network trace on while it lives, and keeps the texts of the trace lines without
// their process and thread numbers.
class TraceTexts final : public DebugTraceReceiver {
public:
    TraceTexts() {
        DebugTracer::Process().Activate(64, DebugTracer::kNetwork);
        DebugTracer::Process().SetReceiver(*this);
    }
    ~TraceTexts() {
        DebugTracer::Process().RemoveReceiver(*this);
        DebugTracer::Process().Activate(0, 0);
    }
    TraceTexts(const TraceTexts&) = delete;
    TraceTexts& operator=(const TraceTexts&) = delete;

    void ReceiveTrace(uint32_t, const char*, const char* data, int32_t length, const char*,
                      int32_t) override {
        const std::string line(data, static_cast<size_t>(length));
        std::lock_guard guard(lock);
        texts.push_back(line.substr(line.find(' ') + 1));
    }
    // Whether a line starts with the text.
    bool Has(const std::string& start) {
        std::lock_guard guard(lock);
        return std::any_of(texts.begin(), texts.end(),
                           [&start](const std::string& text) { return text.starts_with(start); });
    }

private:
    std::mutex lock;
    std::vector<std::string> texts;
};

}  // namespace

// Under the network trace the sockets and the server trace their lives, their events and errors,
// and every message they send and deliver.
TEST(IpSimpleConnectionSocket, NetworkTraceFollowsTheSocketsAndTheirMessages) {
    DropQueuedMessages();
    const int port = FreeLoopbackPort();
    TraceTexts trace;
    {
        IpSimpleConnectionServer server;
        server.Start("127.0.0.1", port, kNoticeMessage, 0, 0, nullptr);
        ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kListening));
        const int client = ConnectPlain(port);
        ASSERT_GE(client, 0);
        ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kConnectionWaiting));
        IpSimpleConnectionSocket socket;
        socket.Accept(server, kNoticeMessage, 0, 4096, 0);
        ASSERT_TRUE(SendLine(client, "question"));
        ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kData));
        ASSERT_TRUE(socket.ReceiveData(true));
        auto answer = std::make_unique<IpConnectionData>();
        answer->AddText("answer");
        socket.SendData(std::move(answer), true);
        EXPECT_EQ(ReadLine(client), "answer");

        IpSimpleConnectionSocket refused;
        refused.Connect("127.0.0.1", 0, kNoticeMessage, 0, 4096, 0);
        close(client);
    }
    const std::vector<std::string> starts = {
        "IpSimpleConnectionServer() - start",
        "Start(127.0.0.1," + std::to_string(port) + ",",
        "CreateAfxSocketInit() - start",
        "CreateAfxSocketInit() - end",
        "IpSimpleConnectionAsyncSocket(",
        "IpSimpleConnectionSocket() - start",
        "OnReceive() - nErrorCode=0",
        "TraceContents(IpSimpleConnectionSocket::ReceiveData)",
        "TraceContents(IpSimpleConnectionSocket::SendData)",
        "return, message=Invalid host address",
        "~IpSimpleConnectionSocket() - start",
        "~IpSimpleConnectionServer() - start, socket = ",
        "~IpSimpleConnectionAsyncSocket()",
        "DestroyAfxSocketInit() - start",
        "DestroyAfxSocketInit() - end",
    };
    for (const std::string& start : starts) {
        EXPECT_TRUE(trace.Has(start)) << start;
    }
}

namespace {

// Connects the socket to the listener and accepts the connection there: the served end, or -1
// when the socket was not told it is connected.
int ConnectAndAccept(IpSimpleConnectionSocket& socket, const LoopbackListener& server) {
    socket.Connect("127.0.0.1", server.Port(), kNoticeMessage, 0, 4096, 0);
    if (!PumpUntilNotice(IpNotifyTarget::kConnected)) {
        return -1;
    }
    return accept(server.Descriptor(), nullptr, nullptr);
}

}  // namespace

// A message sent to a partner that has reset the connection fails with the socket's text,
// whether the failure comes as a block is queued or as the message is flushed, and is not
// taken for acknowledged.
TEST(IpSimpleConnectionSocket, SendToAPartnerThatResetReportsTheSocketText) {
    for (const size_t size : {size_t{5}, size_t{8192}}) {
        SCOPED_TRACE(size);
        DropQueuedMessages();
        LoopbackListener server;
        ASSERT_TRUE(server.IsListening());
        IpSimpleConnectionSocket socket;
        const int served = ConnectAndAccept(socket, server);
        ASSERT_GE(served, 0);
        const linger reset{1, 0};
        ASSERT_EQ(setsockopt(served, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
        close(served);
        // The reset has come once the socket has no partner any more; the loop has not run, so
        // the socket has not heard of it yet.
        TextString peer;
        int peerPort = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            std::this_thread::yield();
            socket.GetPeerName(peer, peerPort);
        } while (peerPort != 0 && std::chrono::steady_clock::now() < deadline);
        ASSERT_EQ(peerPort, 0);

        auto message = std::make_unique<IpConnectionData>();
        message->AddText(std::string(size, 's').c_str());
        socket.SendData(std::move(message), true);
        EXPECT_STREQ(socket.GetErrorText().GetText(),
                     "The virtual circuit was reset by the remote side");
        // What the failed send left behind never reached the partner.
        EXPECT_FALSE(socket.HasPartnerAcknowledgedEverything());
        const std::vector<std::uint64_t> notices = QueuedNotices();
        EXPECT_NE(std::find(notices.begin(), notices.end(), IpNotifyTarget::kError), notices.end());
    }
}

// A partner that sends its last message and ends its stream is told as closed once: taking the
// last message reads nothing more and tells nothing more.
TEST(IpSimpleConnectionSocket, PartnerCloseIsToldOnceAfterItsLastMessage) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    IpSimpleConnectionSocket socket;
    const int served = ConnectAndAccept(socket, server);
    ASSERT_GE(served, 0);
    ASSERT_TRUE(SendLine(served, "last"));
    shutdown(served, SHUT_WR);
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kPartnerClosed));
    EXPECT_STREQ(socket.GetErrorText().GetText(), "Partner disconnected the network socket");

    std::unique_ptr<IpConnectionData> last = socket.ReceiveData(true);
    ASSERT_TRUE(last);
    TextString line;
    last->GetNextText(line);
    EXPECT_STREQ(line.GetText(), "last");
    EXPECT_FALSE(socket.ReceiveData(true));
    EXPECT_TRUE(QueuedNotices().empty());
    EXPECT_STREQ(socket.GetErrorText().GetText(), "Partner disconnected the network socket");
    close(served);
}

namespace {

// Takes no partner's label.
class LabelRefusingSocket : public IpSimpleConnectionSocket {
protected:
    bool ValidateLabel(TextString&) override { return false; }
};

}  // namespace

// Bytes whose label is refused are dropped with one error: a later take finds nothing to check.
TEST(IpSimpleConnectionSocket, RefusedLabelDropsTheBytesWithOneError) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    LabelRefusingSocket socket;
    const int served = ConnectAndAccept(socket, server);
    ASSERT_GE(served, 0);
    ASSERT_TRUE(SendLine(served, "no label"));
    ASSERT_TRUE(PumpUntilNotice(IpNotifyTarget::kData));
    EXPECT_FALSE(socket.ReceiveData(true));
    EXPECT_STREQ(socket.GetErrorText().GetText(), "Label validation error");
    EXPECT_EQ(QueuedNotices(), std::vector<std::uint64_t>{IpNotifyTarget::kError});
    EXPECT_FALSE(socket.ReceiveData(true));
    EXPECT_TRUE(QueuedNotices().empty());
    close(served);
}

namespace {

// Sends 64 KB messages until the system takes no more of them; what they came to.
size_t SendUntilQueued(IpSimpleConnectionSocket& socket) {
    const std::string chunk(64 * 1024, 'q');
    size_t sent = 0;
    for (int count = 0; count < 1024 && socket.GetUnsentBytes() == 0; ++count) {
        auto message = std::make_unique<IpConnectionData>();
        message->AddText(chunk.c_str());
        socket.SendData(std::move(message), true);
        sent += chunk.size() + 2;
    }
    return sent;
}

// Reads what has come without waiting; false once the peer has closed.
bool DrainNow(int descriptor) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t read = recv(descriptor, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (read == 0) {
            return false;
        }
        if (read < 0) {
            return true;
        }
    }
}

}  // namespace

// What waits to be sent keeps a connection open only while its partner takes some of it: a
// partner that takes nothing for the limit is closed, one that reads stays.
TEST(IpSimpleConnectionSocket, PartnerThatTakesNothingOfTheOutputIsClosedAfterTheLimit) {
    DropQueuedMessages();
    IpSimpleConnectionServer server;
    const int port = StartListening(server);
    ASSERT_GE(port, 0);
    // The reading partner's limit leaves room for a loaded machine's pauses between its reads.
    IpSimpleConnectionSocket reading;
    IpSimpleConnectionSocket idle;
    const int readingClient = ServeClient(server, port, reading, std::chrono::seconds(20));
    const int idleClient = ServeClient(server, port, idle, std::chrono::milliseconds(300));
    ASSERT_GE(readingClient, 0);
    ASSERT_GE(idleClient, 0);
    SendUntilQueued(reading);
    SendUntilQueued(idle);
    ASSERT_GT(reading.GetUnsentBytes(), 0u);
    ASSERT_GT(idle.GetUnsentBytes(), 0u);

    bool readingOpen = true;
    EXPECT_TRUE(PumpUntil([&] {
        readingOpen = readingOpen && DrainNow(readingClient);
        return reading.GetUnsentBytes() == 0 && !idle.IsConnected();
    }));
    EXPECT_TRUE(readingOpen);
    EXPECT_TRUE(reading.IsConnected());
    EXPECT_EQ(reading.GetUnsentBytes(), 0u);
    EXPECT_FALSE(idle.IsConnected());
    EXPECT_STREQ(idle.GetErrorText().GetText(), "Network partner does not take the data sent");
    close(readingClient);
    close(idleClient);
}

// A partner held to a rate (a LISTEN reply's client) that takes nothing for the limit learns by
// a reset that what it got is cut; one that is not is closed in the usual way.
TEST(IpSimpleConnectionSocket, PartnerHeldToARateThatTakesNothingIsReset) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        DropQueuedMessages();
        IpSimpleConnectionServer server;
        const int port = StartListening(server);
        ASSERT_GE(port, 0);
        IpSimpleConnectionSocket socket;
        const int client = ServeClient(server, port, socket, std::chrono::milliseconds(300));
        ASSERT_GE(client, 0);
        SendUntilQueued(socket);
        if (held) {
            // A rate so low that only the limit can end the connection.
            socket.RequireTakingRate(TakingRate::Rule{1});
        }
        EXPECT_TRUE(PumpUntil([&] { return !socket.IsConnected(); }));
        EXPECT_STREQ(socket.GetErrorText().GetText(),
                     "Network partner does not take the data sent");
        std::vector<char> buffer(1 << 20);
        ssize_t read = 0;
        while ((read = recv(client, buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0) {
        }
        EXPECT_EQ(read < 0 && errno == ECONNRESET, held);
        close(client);
    }
}

// The system takes from a connection's queue only once much of its own buffer, which grows to
// megabytes, is free again; a partner that reads a little at a time takes from that buffer all
// along, and stays open through several times the limit.
TEST(IpSimpleConnectionSocket, PartnerThatTakesSlowlyFromTheSystemsBufferStays) {
    DropQueuedMessages();
    IpSimpleConnectionServer server;
    const int port = StartListening(server);
    ASSERT_GE(port, 0);
    constexpr auto kLimit = std::chrono::seconds(2);
    constexpr auto kReadGap = std::chrono::milliseconds(50);
    IpSimpleConnectionSocket socket;
    const int client = ServeClient(server, port, socket, kLimit);
    ASSERT_GE(client, 0);
    SendUntilQueued(socket);
    const std::string chunk(64 * 1024, 'q');
    for (int count = 0; count < 12; ++count) {
        auto message = std::make_unique<IpConnectionData>();
        message->AddText(chunk.c_str());
        socket.SendData(std::move(message), true);
    }
    ASSERT_GT(socket.GetUnsentBytes(), 0u);

    std::vector<char> buffer(8 * 1024);
    const auto end = std::chrono::steady_clock::now() + kLimit * 4;
    auto nextRead = std::chrono::steady_clock::now();
    PumpUntil([&] {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextRead) {
            recv(client, buffer.data(), buffer.size(), MSG_DONTWAIT);
            nextRead = now + kReadGap;
        }
        return !socket.IsConnected() || socket.GetUnsentBytes() == 0 || now >= end;
    });
    EXPECT_TRUE(socket.IsConnected()) << socket.GetErrorText().GetText();
    close(client);
}

namespace {

// Waits until the partner has acknowledged everything sent, for ten seconds at most, without a
// look at its taking.
bool AcknowledgedByThePartner(IpSimpleConnectionSocket& socket) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!socket.IsEverythingAcknowledged() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    return socket.IsEverythingAcknowledged();
}

}  // namespace

// A question that the partner's system took and acknowledged before any look found it waiting
// is no sign of the partner's life; taking one that a look found waiting is, dated at that look.
TEST(IpSimpleConnectionSocket, OnlyTakingSeenUnderWayIsASignOfThePartner) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    const int small = 16 * 1024;
    setsockopt(server.Descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    IpSimpleConnectionSocket socket;
    const int served = ConnectAndAccept(socket, server);
    ASSERT_GE(served, 0);
    auto question = std::make_unique<IpConnectionData>();
    question->AddText("question");
    socket.SendData(std::move(question), true);
    ASSERT_TRUE(AcknowledgedByThePartner(socket));
    EXPECT_EQ(socket.LastTakingSign().time_since_epoch().count(), 0);

    SendUntilQueued(socket);
    const auto lookedAt = std::chrono::steady_clock::now();
    ASSERT_GT(socket.GetUnsentBytes(), 0u);
    // A look that finds bytes waiting.
    socket.LastTakingSign();
    EXPECT_TRUE(PumpUntil([&] {
        DrainNow(served);
        return socket.LastTakingSign() >= lookedAt;
    }));
    EXPECT_LE(socket.LastTakingSign(), std::chrono::steady_clock::now());
    close(served);
}

// An owner that closes after its last write hears that everything went out only once the
// partner has acknowledged it, not when the system took it: what the system still holds may be
// lost.
TEST(IpSimpleConnectionSocket, AcknowledgedIsToldOnceThePartnerHasTakenEverything) {
    DropQueuedMessages();
    LoopbackListener server;
    ASSERT_TRUE(server.IsListening());
    IpSimpleConnectionSocket socket;
    const int served = ConnectAndAccept(socket, server);
    ASSERT_GE(served, 0);
    auto message = std::make_unique<IpConnectionData>();
    message->AddText(std::string(8 * 1024 * 1024, 'r').c_str());
    socket.SendData(std::move(message), true);
    socket.NotifyWhenAcknowledged();
    // The partner has read nothing yet: what the system took is not acknowledged.
    bool acknowledged = false;
    const auto seen = [&acknowledged] {
        for (const std::uint64_t queued : QueuedNotices()) {
            acknowledged = acknowledged || queued == IpNotifyTarget::kAcknowledged;
        }
        return acknowledged;
    };
    const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    PumpUntil([&] { return seen() || std::chrono::steady_clock::now() >= quiet; });
    EXPECT_FALSE(acknowledged);
    EXPECT_TRUE(PumpUntil([&] {
        DrainNow(served);
        return seen();
    }));
    EXPECT_TRUE(socket.IsConnected());
    close(served);
}

// Once its owner requires a rate, a partner that takes less of what waits for it is abandoned
// with a reset, which tells it that what it got is cut; one that takes more stays.
TEST(IpSimpleConnectionSocket, PartnerBelowTheRequiredRateIsReset) {
    for (const bool reads : {false, true}) {
        SCOPED_TRACE(reads);
        DropQueuedMessages();
        LoopbackListener server;
        ASSERT_TRUE(server.IsListening());
        IpSimpleConnectionSocket socket;
        const int served = ConnectAndAccept(socket, server);
        ASSERT_GE(served, 0);
        SendUntilQueued(socket);
        socket.RequireTakingRate(TakingRate::Rule{64 * 1024});
        socket.NotifyWhenSent();
        // Reading, the partner takes everything long before the rate is judged.
        EXPECT_TRUE(PumpUntil([&] {
            if (reads) {
                DrainNow(served);
            }
            return !socket.IsConnected() || (reads && socket.IsEverythingAcknowledged());
        }));
        EXPECT_EQ(socket.IsConnected(), reads);
        if (!reads) {
            EXPECT_STREQ(socket.GetErrorText().GetText(),
                         IpSimpleConnectionSocket::kTakesTooSlowly);
            char byte = 0;
            ssize_t read = 0;
            while ((read = recv(served, &byte, 1, MSG_DONTWAIT)) > 0) {
            }
            EXPECT_TRUE(read < 0 && errno == ECONNRESET);
        }
        close(served);
    }
}

namespace {

// Counts what a queue tells it waits, and the most it ever counted on disk.
class RecordingBudget : public IpOutputBudget {
public:
    void CountMemory(std::int64_t change) override { memory += change; }
    void CountDisk(std::int64_t change) override {
        disk += change;
        mostOnDisk = std::max(mostOnDisk, disk);
    }

    std::int64_t memory = 0;
    std::int64_t disk = 0;
    std::int64_t mostOnDisk = 0;
};

// The descriptors of this process open on files of the folder that have no name any more.
int UnnamedFilesOpenIn(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
        count += !failed && target.rfind(folder + "/", 0) == 0 &&
                 target.find("(deleted)") != std::string::npos;
    }
    return count;
}

// A connection whose output counts in a budget of its own, its partner a plain socket (served,
// -1 when it could not be made).
struct BudgetedConnection {
    BudgetedConnection() {
        DropQueuedMessages();
        socket.SetOutputBudget(budget);
        served = server.IsListening() ? ConnectAndAccept(socket, server) : -1;
    }
    ~BudgetedConnection() { close(served); }

    LoopbackListener server;
    std::shared_ptr<RecordingBudget> budget = std::make_shared<RecordingBudget>();
    IpSimpleConnectionSocket socket;
    int served = -1;
};

// Bytes that tell their place: a reply cut, doubled or reordered reads differently.
std::string NumberedBytes(size_t size) {
    std::string bytes;
    bytes.reserve(size + 16);
    for (size_t line = 0; bytes.size() < size; ++line) {
        bytes += std::to_string(line) + ',';
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

// With a budget, what the system does not take of a message waits as its placement says: here
// a megabyte in memory and the rest in a file of the temporary folder that has no name, read
// back as the partner takes the bytes before; every byte arrives once and in order, and once
// all has gone nothing is counted or open any more. Where no such file can be made, the bytes
// wait in memory instead, in the same order.
TEST(IpSimpleConnectionSocket, OutputBeyondItsMemoryWaitsInAnUnnamedFileAndComesInOrder) {
    TempDirectory folder;
    for (const bool fileUsable : {true, false}) {
        SCOPED_TRACE(fileUsable);
        const std::string temporary = fileUsable ? folder.Root() : folder.Root() + "/none";
        TemporaryFolderSetting setting(temporary);
        BudgetedConnection connection;
        ASSERT_GE(connection.served, 0);
        IpSimpleConnectionSocket& socket = connection.socket;
        const RecordingBudget* budget = connection.budget.get();
        const std::string expected = NumberedBytes(24 * 1024 * 1024);
        auto message = std::make_unique<IpConnectionData>();
        message->AddText(expected.c_str());
        socket.SendData(std::move(message), true, IpOutputPlacement{1024 * 1024, 24 * 1024 * 1024});
        EXPECT_GT(socket.GetUnsentBytes(), 0u);
        if (fileUsable) {
            EXPECT_GT(budget->disk, 0);
            EXPECT_LE(budget->memory, 1024 * 1024);
            EXPECT_EQ(UnnamedFilesOpenIn(temporary), 1);
            EXPECT_TRUE(std::filesystem::is_empty(temporary));
        } else {
            EXPECT_EQ(budget->mostOnDisk, 24 * 1024 * 1024);
            EXPECT_EQ(budget->disk, 0);
            EXPECT_EQ(static_cast<size_t>(budget->memory), socket.GetUnsentBytes());
        }
        std::string received;
        std::vector<char> buffer(256 * 1024);
        EXPECT_TRUE(PumpUntil([&] {
            ssize_t read = 0;
            while ((read = recv(connection.served, buffer.data(), buffer.size(), MSG_DONTWAIT)) >
                   0) {
                received.append(buffer.data(), static_cast<size_t>(read));
            }
            return received.size() >= expected.size() + 2 || !socket.IsConnected();
        }));
        EXPECT_TRUE(received == expected + "\r\n") << received.size() << " bytes";
        EXPECT_EQ(budget->memory, 0);
        EXPECT_EQ(budget->disk, 0);
        EXPECT_EQ(UnnamedFilesOpenIn(temporary), 0);
    }
}

// A partner that resets the connection releases what waited for it at once, the file with it.
TEST(IpSimpleConnectionSocket, PartnerThatResetsReleasesTheOutputsFile) {
    TempDirectory folder;
    TemporaryFolderSetting setting(folder.Root());
    BudgetedConnection connection;
    ASSERT_GE(connection.served, 0);
    IpSimpleConnectionSocket& socket = connection.socket;
    auto message = std::make_unique<IpConnectionData>();
    message->AddText(std::string(16 * 1024 * 1024, 'r').c_str());
    socket.SendData(std::move(message), true, IpOutputPlacement{0, 16 * 1024 * 1024});
    ASSERT_EQ(UnnamedFilesOpenIn(folder.Root()), 1);
    const linger reset{1, 0};
    ASSERT_EQ(setsockopt(connection.served, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    close(connection.served);
    connection.served = -1;
    EXPECT_TRUE(PumpUntil([&] { return !socket.IsConnected(); }));
    EXPECT_EQ(connection.budget->memory, 0);
    EXPECT_EQ(connection.budget->disk, 0);
    EXPECT_EQ(UnnamedFilesOpenIn(folder.Root()), 0);
}

// What a partner acknowledged stays known once the connection has ended, on an accepted
// connection and an outgoing one alike: a partner that took every byte and then closed or reset
// has it all, however soon it went; one that went before it took everything has not.
TEST(IpSimpleConnectionSocket, WhatThePartnerAcknowledgedIsKnownAfterItsEnd) {
    struct Case {
        const char* name;
        size_t read;
        bool reset;
        bool acknowledged;
    };
    const size_t size = 1024 * 1024;
    const auto cases = {Case{"reads all and closes", size + 2, false, true},
                        Case{"reads all and resets", size + 2, true, true},
                        Case{"reads half and resets", size / 2, true, false}};
    for (const bool accepted : {true, false}) {
        for (const Case& partner : cases) {
            SCOPED_TRACE(testing::Message() << partner.name << (accepted ? ", accepted" : ""));
            DropQueuedMessages();
            LoopbackListener listener;
            IpSimpleConnectionServer server;
            const int small = 64 * 1024;
            IpSimpleConnectionSocket socket;
            const int served = accepted
                                   ? ServeClient(server, StartListening(server), socket,
                                                 IpSimpleConnectionSocket::kStalledMessageLimit)
                                   : ConnectAndAccept(socket, listener);
            ASSERT_GE(served, 0);
            ASSERT_TRUE(PumpUntil([&] { return socket.IsConnected(); }));
            setsockopt(served, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            auto message = std::make_unique<IpConnectionData>();
            message->AddText(std::string(size, 'a').c_str());
            socket.SendData(std::move(message), true);
            size_t read = 0;
            std::vector<char> buffer(64 * 1024);
            EXPECT_TRUE(PumpUntil([&] {
                const ssize_t got =
                    recv(served, buffer.data(), std::min(buffer.size(), partner.read - read),
                         MSG_DONTWAIT);
                read += got > 0 ? static_cast<size_t>(got) : 0;
                // A reset carries no acknowledgement: the one of the last bytes comes first.
                return read == partner.read && (!partner.reset || !partner.acknowledged ||
                                                socket.IsEverythingAcknowledged());
            }));
            if (partner.reset) {
                const linger reset{1, 0};
                setsockopt(served, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            close(served);
            EXPECT_TRUE(PumpUntil([&] { return socket.HasPartnerClosed(); }));
            EXPECT_EQ(socket.HasPartnerAcknowledgedEverything(), partner.acknowledged);
            socket.Close();
            EXPECT_FALSE(socket.HasPartnerAcknowledgedEverything());
        }
    }
}

// A connection made anew sends nothing that its connection before left unsent.
TEST(IpSimpleConnectionSocket, ReusedConnectionSendsNothingOfTheOneBefore) {
    DropQueuedMessages();
    LoopbackListener first;
    LoopbackListener second;
    ASSERT_TRUE(first.IsListening());
    ASSERT_TRUE(second.IsListening());
    IpSimpleConnectionSocket socket;
    const int firstServed = ConnectAndAccept(socket, first);
    ASSERT_GE(firstServed, 0);
    SendUntilQueued(socket);
    ASSERT_GT(socket.GetUnsentBytes(), 0u);
    socket.Close();

    const int secondServed = ConnectAndAccept(socket, second);
    ASSERT_GE(secondServed, 0);
    auto message = std::make_unique<IpConnectionData>();
    message->AddText("new");
    socket.SendData(std::move(message), true);
    EXPECT_EQ(ReadBytes(secondServed, 5), "new\r\n");
    close(firstServed);
    close(secondServed);
}

namespace {

// Starts an echo listener and sends it a message of 16 MB from a plain client, whose echo then
// comes back as long as the client reads; the client's descriptor, or -1.
int SendLongMessageToEcho(IpListener& listener, TaskWatch& watch, IpConnectionData& message) {
    const int port = FreeLoopbackPort();
    if (!listener.Start(port, &WatchedEchoTask::Make, &watch, 0, nullptr)) {
        return -1;
    }
    const int client = ConnectPlain(port);
    message.AddText(std::string(16 * 1024 * 1024, 'e').c_str());
    const std::string clientLabel("\x7A\xC5\xB3\x06", 4);
    if (client >= 0 && !SendPlain(client, clientLabel + StreamOf(message))) {
        close(client);
        return -1;
    }
    return client;
}

}  // namespace

// A client that sends its message and ends its stream still gets the whole long answer: a
// connection closed with output waiting sends it before the socket closes.
TEST(IpListener, ConnectionClosedByItsPartnerSendsItsLastAnswerFirst) {
    TaskWatch watch;
    IpListener listener;
    IpConnectionData message;
    const int client = SendLongMessageToEcho(listener, watch, message);
    ASSERT_GE(client, 0);
    const std::string serverLabel("\xB8\xD2\x94\x0C", 4);
    shutdown(client, SHUT_WR);
    EXPECT_TRUE(ReadBytes(client) == serverLabel + StreamOf(message));
    EXPECT_TRUE(watch.WaitFor([&] { return watch.ended; }));
    close(client);
}

// A partner that resets the connection while a long answer waits for it is let go at once,
// with its socket and the answer, not after the limit for a partner that takes nothing.
TEST(IpListener, ConnectionResetByItsPartnerIsReleasedAtOnce) {
    TaskWatch watch;
    IpListener listener;
    IpConnectionData message;
    const int client = SendLongMessageToEcho(listener, watch, message);
    ASSERT_GE(client, 0);
    constexpr size_t kTaken = 64 * 1024;
    pollfd answering{client, POLLIN, 0};
    EXPECT_EQ(poll(&answering, 1, 60000), 1);
    EXPECT_EQ(ReadBytes(client, kTaken).size(), kTaken);
    const linger reset{1, 0};
    ASSERT_EQ(setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    close(client);
    const auto resetAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(watch.WaitFor([&] { return watch.gone; }));
    EXPECT_LT(std::chrono::steady_clock::now() - resetAt, std::chrono::seconds(20));
}
