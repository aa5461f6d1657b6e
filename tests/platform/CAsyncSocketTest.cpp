#include "platform/sockets/CAsyncSocket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/sockets/SocketError.h"
#include "support/FreeLoopbackPort.h"

namespace {

constexpr int kWaitMs = 10000;

// A plain blocking connection to the port, as a peer elsewhere makes it, whose reads give up
// after the wait.
int PlainConnection(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{kWaitMs / 1000, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_EQ(connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return descriptor;
}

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

// A connection closed while the partner's last words lie unread, and while its own last output
// is still on its way, hands that output over whole and then ends: the close resets nothing.
TEST(CAsyncSocketTest, ACloseWithUnreadInputStillDeliversTheOutputBeforeIt) {
    const int port = FreeLoopbackPort();
    platform::CAsyncSocket listener;
    ASSERT_TRUE(listener.Create(static_cast<unsigned>(port), "127.0.0.1"));
    ASSERT_TRUE(listener.Listen(5));
    const int peer = PlainConnection(port);
    platform::CAsyncSocket accepted;
    ASSERT_TRUE(AcceptWaiting(listener, accepted));
    ASSERT_EQ(send(peer, "x", 1, 0), 1);

    // As much output as the system takes while the partner reads nothing.
    const std::vector<char> chunk(65536, 'w');
    size_t sent = 0;
    for (;;) {
        const int written = accepted.Send(chunk.data(), static_cast<int>(chunk.size()));
        if (written < 0) {
            ASSERT_EQ(accepted.GetLastError(), platform::WSAEWOULDBLOCK);
            break;
        }
        sent += static_cast<size_t>(written);
    }
    ASSERT_GT(accepted.GetUnacknowledgedBytes(), 0);
    accepted.Close();

    std::vector<char> buffer(65536);
    size_t received = 0;
    ssize_t got = 0;
    while ((got = recv(peer, buffer.data(), buffer.size(), 0)) > 0) {
        received += static_cast<size_t>(got);
    }
    EXPECT_EQ(got, 0) << "the connection ended with: " << strerror(errno);
    EXPECT_EQ(received, sent);
    close(peer);
}
