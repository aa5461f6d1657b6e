#pragma once

#include <cstdint>

#include "platform/sockets/StreamSocket.h"

namespace platform {

// A listening IPv4 TCP socket that waits on the calling thread for one peer to connect: the
// data connection that an FTP server opens to its client in active mode.
class StreamListener {
public:
    StreamListener() = default;
    ~StreamListener();
    StreamListener(const StreamListener&) = delete;
    StreamListener& operator=(const StreamListener&) = delete;

    // Listens on the local address of the connection, on a port the system chooses. 0, or the
    // error code (see SocketError.h).
    int32_t ListenBeside(const StreamSocket& connection);
    // The address and port listened on, in host byte order.
    uint32_t GetAddress() const { return address; }
    unsigned GetPort() const { return port; }
    // Waits for a peer and hands its connection to the socket. 0, or the error code
    // (WSAETIMEDOUT when no peer came in time, WSAEINTR when the socket's stop came first).
    int32_t Accept(StreamSocket& connection, int timeoutMs);
    void Close();

private:
    int descriptor = -1;
    uint32_t address = 0;
    unsigned port = 0;
};

}  // namespace platform
