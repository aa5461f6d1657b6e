#include "platform/sockets/CAsyncSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sockets/SocketError.h"
#include "platform/tasking/MessageLoop.h"

namespace platform {

namespace {

bool ResolveAddress(const char* host, unsigned port, sockaddr_in& address) {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (host == nullptr || *host == 0) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    if (inet_pton(AF_INET, host, &address.sin_addr) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Errors of a connect that Windows Sockets reports through the connect event.
bool IsConnectOutcome(int errnum) {
    return errnum == ECONNREFUSED || errnum == ETIMEDOUT || errnum == ENETUNREACH ||
           errnum == EHOSTUNREACH;
}

}  // namespace

CAsyncSocket::~CAsyncSocket() {
    Close();
}

bool CAsyncSocket::Create(unsigned port, const char* bind_address) {
    Close();
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return Fail(errno);
    }
    descriptor_ = descriptor;
    loop_ = &MessageLoop::Current();
    if (port == 0 && (bind_address == nullptr || *bind_address == 0)) {
        return true;
    }
    sockaddr_in address;
    if (!ResolveAddress(bind_address, port, address)) {
        last_error_ = WSAEINVAL;
        Close();
        return false;
    }
    // Lets a listener come back on its port while old connections linger; two listeners on
    // one port still exclude each other.
    int on = 1;
    setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int errnum = errno;
        Close();
        return Fail(errnum);
    }
    return true;
}

bool CAsyncSocket::Connect(const char* host, unsigned port) {
    if (descriptor_ < 0) {
        last_error_ = WSAENOTSOCK;
        return false;
    }
    sockaddr_in address;
    if (host == nullptr || *host == 0 || !ResolveAddress(host, port, address)) {
        last_error_ = WSAEINVAL;
        return false;
    }
    state_ = State::kConnecting;
    read_ended_ = false;
    connect_error_ = 0;
    if (connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        state_ = State::kConnected;
        read_armed_ = true;
        UpdateWatch();
        return true;
    }
    int errnum = errno;
    if (errnum != EINPROGRESS && !IsConnectOutcome(errnum)) {
        state_ = State::kIdle;
        return Fail(errnum);
    }
    connect_error_ = errnum == EINPROGRESS ? 0 : errnum;
    write_armed_ = true;
    UpdateWatch();
    last_error_ = WSAEWOULDBLOCK;
    return false;
}

bool CAsyncSocket::Listen(int backlog) {
    if (descriptor_ < 0) {
        last_error_ = WSAENOTSOCK;
        return false;
    }
    if (listen(descriptor_, backlog) != 0) {
        return Fail(errno);
    }
    state_ = State::kListening;
    read_armed_ = true;
    UpdateWatch();
    return true;
}

bool CAsyncSocket::Accept(CAsyncSocket& connected) {
    if (state_ != State::kListening) {
        last_error_ = WSAEINVAL;
        return false;
    }
    int descriptor = accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    read_armed_ = true;
    UpdateWatch();
    if (descriptor < 0) {
        return Fail(errno);
    }
    connected.Adopt(descriptor);
    return true;
}

int CAsyncSocket::Send(const void* bytes, int length) {
    if (state_ != State::kConnected) {
        last_error_ = WSAENOTCONN;
        return -1;
    }
    ssize_t sent = send(descriptor_, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (sent >= 0) {
        return static_cast<int>(sent);
    }
    int errnum = errno;
    if (errnum == EAGAIN || errnum == EWOULDBLOCK) {
        write_armed_ = true;
        UpdateWatch();
    }
    Fail(errnum);
    return -1;
}

int CAsyncSocket::Receive(void* buffer, int length) {
    if (state_ != State::kConnected) {
        last_error_ = WSAENOTCONN;
        return -1;
    }
    ssize_t received = recv(descriptor_, buffer, static_cast<size_t>(length), 0);
    int errnum = errno;
    read_armed_ = !read_ended_;
    UpdateWatch();
    if (received >= 0) {
        return static_cast<int>(received);
    }
    Fail(errnum);
    return -1;
}

bool CAsyncSocket::GetPeerName(std::string& address, unsigned& port) const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (descriptor_ < 0 ||
        getpeername(descriptor_, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return false;
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(peer.sin_port);
    return true;
}

void CAsyncSocket::Close() {
    if (descriptor_ < 0) {
        return;
    }
    if (watched_) {
        loop_->UnwatchDescriptor(descriptor_);
        watched_ = false;
    }
    close(descriptor_);
    descriptor_ = -1;
    state_ = State::kIdle;
    read_ended_ = false;
    read_armed_ = false;
    write_armed_ = false;
    watched_events_ = 0;
}

void CAsyncSocket::OnAccept(int32_t) {}
void CAsyncSocket::OnConnect(int32_t) {}
void CAsyncSocket::OnReceive(int32_t) {}
void CAsyncSocket::OnSend(int32_t) {}
void CAsyncSocket::OnClose(int32_t) {}

bool CAsyncSocket::Fail(int errnum) {
    last_error_ = SocketErrorFromErrno(errnum);
    return false;
}

void CAsyncSocket::Adopt(int descriptor) {
    Close();
    descriptor_ = descriptor;
    loop_ = &MessageLoop::Current();
    state_ = State::kConnected;
    read_ended_ = false;
    read_armed_ = true;
    UpdateWatch();
}

// A descriptor is watched only while an event is enabled: errors and hang-ups are reported
// whatever the events asked for, and would otherwise be reported without end.
void CAsyncSocket::UpdateWatch() {
    std::uint32_t events = (read_armed_ ? std::uint32_t{EPOLLIN | EPOLLRDHUP} : 0u) |
                           (write_armed_ ? std::uint32_t{EPOLLOUT} : 0u);
    if (descriptor_ < 0 || events == watched_events_) {
        return;
    }
    if (events == 0) {
        loop_->UnwatchDescriptor(descriptor_);
        watched_ = false;
    } else if (watched_) {
        loop_->ChangeWatch(descriptor_, events);
    } else {
        watched_ = loop_->WatchDescriptor(
            descriptor_, events, [this](std::uint32_t ready) { OnDescriptorReady(ready); });
    }
    watched_events_ = watched_ ? events : 0;
}

void CAsyncSocket::OnDescriptorReady(std::uint32_t events) {
    switch (state_) {
        case State::kConnecting:
            ConnectCompleted();
            return;
        case State::kListening:
            read_armed_ = false;
            UpdateWatch();
            OnAccept(0);
            return;
        case State::kConnected:
            break;
        default:
            return;
    }
    if (write_armed_ && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
        write_armed_ = false;
        UpdateWatch();
        OnSend(0);
    }
    if (read_armed_ && (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP)) != 0) {
        ReadReady();
    }
}

void CAsyncSocket::ConnectCompleted() {
    write_armed_ = false;
    int error = connect_error_;
    socklen_t length = sizeof error;
    if (error == 0) {
        getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (error == 0) {
        state_ = State::kConnected;
        read_armed_ = true;
    } else {
        state_ = State::kEnded;
    }
    UpdateWatch();
    OnConnect(error == 0 ? 0 : SocketErrorFromErrno(error));
}

// Tells data from the partner's close by a look at the next byte.
void CAsyncSocket::ReadReady() {
    char next;
    ssize_t peeked = recv(descriptor_, &next, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    int errnum = errno;
    read_armed_ = false;
    UpdateWatch();
    if (peeked > 0) {
        OnReceive(0);
        return;
    }
    read_ended_ = true;
    OnClose(peeked == 0 ? 0 : SocketErrorFromErrno(errnum));
}

}  // namespace platform
