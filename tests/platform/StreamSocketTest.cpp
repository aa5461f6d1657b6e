#include <gtest/gtest.h>

#include <poll.h>

#include "platform/sockets/SocketError.h"
#include "platform/sockets/StreamSocket.h"
#include "platform/tasking/EventObject.h"
#include "support/LoopbackListener.h"

namespace {

constexpr int kWaitMs = 10000;

// A signalled stop ends a connect already while the host's name is looked up, a lookup that here
// would succeed at once: no connection is made. Without the stop the name connects.
TEST(StreamSocketTest, AStopEndsTheConnectAlsoWhileTheNameIsLookedUp) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    platform::EventObject stop(true, true);
    platform::StreamSocket socket;
    socket.SetStop(&stop);
    EXPECT_EQ(socket.Connect("localhost", static_cast<unsigned>(listener.Port()), kWaitMs),
              platform::WSAEINTR);
    pollfd waiting{listener.Descriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&waiting, 1, 0), 0);
    platform::StreamSocket unstopped;
    EXPECT_EQ(unstopped.Connect("localhost", static_cast<unsigned>(listener.Port()), kWaitMs), 0);
}

// A port beyond 16 bits is refused, never cut to another port (70000 would be 4464).
TEST(StreamSocketTest, APortBeyondSixteenBitsIsRefused) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    const unsigned wrapped = static_cast<unsigned>(listener.Port()) + 65536;
    platform::StreamSocket socket;
    EXPECT_EQ(socket.Connect("127.0.0.1", wrapped, kWaitMs), platform::WSAEINVAL);
    pollfd waiting{listener.Descriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&waiting, 1, 0), 0);
    platform::StreamSocket highest;
    EXPECT_NE(highest.Connect("127.0.0.1", 65535, kWaitMs), platform::WSAEINVAL);
}

}  // namespace
