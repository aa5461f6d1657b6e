#include <gtest/gtest.h>

#include <netinet/tcp.h>

#include <chrono>
#include <thread>

#include "platform/sockets/CAsyncSocket.h"
#include "platform/sockets/StreamListener.h"
#include "platform/sockets/StreamSocket.h"
#include "support/FreeLoopbackPort.h"
#include "support/LoopbackListener.h"

namespace {

constexpr int kWaitMs = 10000;
constexpr int kMaxDescriptor = 4096;

enum class Side { Own, Partner };

// Whether the process's connection on that port (its own port, or its partner's) sends its
// writes at once. The sockets under test keep their descriptors to themselves, so the test
// looks through the process's.
bool SendsAtOnce(int port, Side side) {
    for (int descriptor = 0; descriptor < kMaxDescriptor; ++descriptor) {
        sockaddr_in own{};
        sockaddr_in partner{};
        socklen_t ownLength = sizeof own;
        socklen_t partnerLength = sizeof partner;
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 ||
            getpeername(descriptor, reinterpret_cast<sockaddr*>(&partner), &partnerLength) != 0 ||
            own.sin_family != AF_INET ||
            ntohs((side == Side::Own ? own : partner).sin_port) != port) {
            continue;
        }
        int value = 0;
        socklen_t length = sizeof value;
        return getsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0 && value != 0;
    }
    ADD_FAILURE() << "no connection on port " << port;
    return false;
}

// A plain connection to the port, as a peer elsewhere would make it.
int PlainConnection(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_EQ(connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return descriptor;
}

// Takes the connection waiting at the listener, polling until it has arrived.
bool AcceptWaiting(platform::CAsyncSocket& listener, platform::CAsyncSocket& accepted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!listener.Accept(accepted)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// Requests and answers of a few small writes must not wait for a delayed acknowledgement:
// every connection the system makes or accepts sends its writes at once.
TEST(NoDelay, EveryConnectedAndAcceptedSocketSendsAtOnce) {
    LoopbackListener peer;
    ASSERT_TRUE(peer.IsListening());
    platform::StreamSocket connected;
    ASSERT_EQ(connected.Connect("127.0.0.1", static_cast<unsigned>(peer.Port()), kWaitMs), 0);
    EXPECT_TRUE(SendsAtOnce(peer.Port(), Side::Partner));

    platform::StreamListener listener;
    ASSERT_EQ(listener.ListenBeside(connected), 0);
    const int toStream = PlainConnection(static_cast<int>(listener.GetPort()));
    platform::StreamSocket accepted;
    ASSERT_EQ(listener.Accept(accepted, kWaitMs), 0);
    EXPECT_TRUE(SendsAtOnce(static_cast<int>(listener.GetPort()), Side::Own));
    close(toStream);

    const int asyncPort = FreeLoopbackPort();
    platform::CAsyncSocket asyncListener;
    ASSERT_TRUE(asyncListener.Create(static_cast<unsigned>(asyncPort), "127.0.0.1"));
    ASSERT_TRUE(asyncListener.Listen(5));
    platform::CAsyncSocket asyncConnected;
    ASSERT_TRUE(asyncConnected.Create());
    asyncConnected.Connect("127.0.0.1", static_cast<unsigned>(asyncPort));
    platform::CAsyncSocket asyncAccepted;
    ASSERT_TRUE(AcceptWaiting(asyncListener, asyncAccepted));
    // Both ends are this process's: the connecting one has the listener's port as its partner's.
    EXPECT_TRUE(SendsAtOnce(asyncPort, Side::Partner));
    EXPECT_TRUE(SendsAtOnce(asyncPort, Side::Own));
}
