/*
 * Gives blocking calls with a time limit on top of a non-blocking TCP descriptor. Connect or Adopt
 * supplies the descriptor, and sending and receiving try the system call first and wait only when
 * it would block. These waits go through WaitForSocket, which watches the descriptor and the
 * optional stop together and turns the outcome into a Windows Sockets code.
 */
#include "platform/sockets/StreamSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <span>

#include "platform/sockets/Ipv4Address.h"
#include "platform/sockets/NoDelay.h"
#include "platform/sockets/SocketError.h"
#include "platform/tasking/DescriptorWait.h"
#include "platform/tasking/WaitObject.h"

namespace platform {

StreamSocket::~StreamSocket() {
    Close();
}

int32_t StreamSocket::Connect(const char* host, unsigned port, int timeoutMs) {
    Close();
    if (host == nullptr || *host == 0) {
        return WSAEINVAL;
    }
    sockaddr_in address;
    if (const int32_t error = ResolveIpv4Address(host, port, address, stop)) {
        return error;
    }
    descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return SocketErrorFromErrno(errno);
    }
    SetNoDelay(descriptor);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return 0;
    }
    // A non-blocking connect normally reports EINPROGRESS, and the descriptor becomes writable
    // once the attempt has ended, whether it succeeded or not.
    int32_t error =
        errno == EINPROGRESS ? WaitFor(POLLOUT, timeoutMs) : SocketErrorFromErrno(errno);
    if (error == 0) {
        int pending = 0;
        socklen_t length = sizeof pending;
        // Writable alone does not mean connected: SO_ERROR holds the result of the attempt, for
        // example ECONNREFUSED, or 0 on success.
        getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &pending, &length);
        error = pending == 0 ? 0 : SocketErrorFromErrno(pending);
    }
    if (error != 0) {
        Close();
    }
    return error;
}

int32_t StreamSocket::SendAll(const char* bytes, size_t length, int timeoutMs) {
    while (length > 0) {
        size_t sent = 0;
        // The time limit starts anew for each part, so it bounds a wait without progress and not
        // the whole transfer.
        if (const int32_t error = SendSome(bytes, length, sent, timeoutMs)) {
            return error;
        }
        bytes += sent;
        length -= sent;
    }
    return 0;
}

int32_t StreamSocket::SendSome(const char* bytes, size_t length, size_t& sent, int timeoutMs) {
    sent = 0;
    for (;;) {
        // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which ends
        // the process by default.
        const ssize_t count = send(descriptor, bytes, length, MSG_NOSIGNAL);
        if (count >= 0) {
            sent = static_cast<size_t>(count);
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return SocketErrorFromErrno(errno);
        }
        if (const int32_t error = WaitFor(POLLOUT, timeoutMs)) {
            return error;
        }
    }
}

int32_t StreamSocket::Receive(char* buffer, size_t capacity, size_t& received, int timeoutMs) {
    received = 0;
    for (;;) {
        // Bytes that have already arrived are returned without a wait, so the stop and the time
        // limit matter only once recv would block.
        const ssize_t count = recv(descriptor, buffer, capacity, 0);
        if (count >= 0) {
            received = static_cast<size_t>(count);
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return SocketErrorFromErrno(errno);
        }
        if (const int32_t error = WaitFor(POLLIN, timeoutMs)) {
            return error;
        }
    }
}

void StreamSocket::Close() {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

void StreamSocket::Adopt(int connected) {
    Close();
    descriptor = connected;
    // A negative descriptor leaves the socket closed. The flags are read first so that O_NONBLOCK
    // is added to those already set; without it recv and send could block past the time limit.
    if (descriptor >= 0) {
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
        SetNoDelay(descriptor);
    }
}

bool StreamSocket::GetLocalAddress(sockaddr_in& address) const {
    socklen_t length = sizeof address;
    return descriptor >= 0 &&
           getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

int32_t StreamSocket::WaitFor(short events, int timeoutMs) const {
    if (descriptor < 0) {
        return WSAENOTSOCK;
    }
    return WaitForSocket(descriptor, events, timeoutMs, stop);
}

int32_t WaitForSocket(int descriptor, short events, int timeoutMs, WaitObject* stop) {
    // The stop comes first, so that it ends the wait also while the socket is ready.
    DescriptorWait socket(descriptor, events);
    // With no stop, the span is cut to its last element, so that no null object is waited on.
    const std::array<WaitObject*, 2> objects{stop, &socket};
    const std::span<WaitObject* const> waited =
        stop != nullptr ? std::span(objects) : std::span(objects).last(1);
    const int ready =
        WaitForMultiple(waited, timeoutMs < 0 ? INFINITE : static_cast<uint32_t>(timeoutMs));
    if (ready == kWaitTimeout) {
        return WSAETIMEDOUT;
    }
    if (ready < 0) {
        return SocketErrorFromErrno(errno);
    }
    // The index refers to the cut span, so the object is compared and not the index: without a
    // stop, index 0 is the socket and gives 0.
    return waited[static_cast<size_t>(ready)] == stop ? WSAEINTR : 0;
}

}  // namespace platform
