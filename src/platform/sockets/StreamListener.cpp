/*
 * Opens a listening socket on the local address of an existing connection and hands an accepted
 * peer to a StreamSocket. ListenBeside must succeed before Accept, which otherwise returns
 * WSAENOTSOCK. The address and port that ListenBeside stores hold until Close zeroes them.
 */
#include "platform/sockets/StreamListener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sockets/SocketError.h"

namespace platform {

StreamListener::~StreamListener() {
    Close();
}

int32_t StreamListener::ListenBeside(const StreamSocket& connection) {
    Close();
    sockaddr_in local{};
    if (!connection.GetLocalAddress(local)) {
        return WSAENOTCONN;
    }
    // Port 0 makes bind pick a free port; getsockname then reads back the chosen one.
    local.sin_port = 0;
    descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return SocketErrorFromErrno(errno);
    }
    socklen_t length = sizeof local;
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        listen(descriptor, 1) != 0 ||
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        // Taken before Close, since close may overwrite errno.
        const int32_t error = SocketErrorFromErrno(errno);
        Close();
        return error;
    }
    address = ntohl(local.sin_addr.s_addr);
    port = ntohs(local.sin_port);
    return 0;
}

int32_t StreamListener::Accept(StreamSocket& connection, int timeoutMs) {
    if (descriptor < 0) {
        return WSAENOTSOCK;
    }
    for (;;) {
        if (const int32_t error =
                WaitForSocket(descriptor, POLLIN, timeoutMs, connection.GetStop())) {
            return error;
        }
        const int accepted = accept4(descriptor, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) {
            connection.Adopt(accepted);
            return 0;
        }
        // A peer may vanish between the poll and accept4. These errors only mean that nothing was
        // taken, so the loop waits again.
        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
            return SocketErrorFromErrno(errno);
        }
    }
}

void StreamListener::Close() {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
    address = 0;
    port = 0;
}

}  // namespace platform
