/*
 * Turns the one-shot epoll reports of a message loop into the socket's event handlers. The flags
 * readArmed and writeArmed hold which events are due, and UpdateWatch carries them over to the
 * loop. A report enters through OnDescriptorReady, is sorted by state, and has its flag cleared
 * before the handler runs, so that a call inside the handler can arm the event again. Create and
 * Adopt bind the socket to the loop of the calling thread, and Close returns it to the idle state,
 * from which Create can start anew.
 */
#include "platform/sockets/CAsyncSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sockets/Ipv4Address.h"
#include "platform/sockets/NoDelay.h"
#include "platform/sockets/SocketError.h"
#include "platform/tasking/MessageLoop.h"

namespace platform {

namespace {

// Errors of a connect that Windows Sockets reports through the connect event.
bool IsConnectOutcome(int errnum) {
    return errnum == ECONNREFUSED || errnum == ETIMEDOUT || errnum == ENETUNREACH ||
           errnum == EHOSTUNREACH;
}

}  // namespace

CAsyncSocket::~CAsyncSocket() {
    Close();
}

bool CAsyncSocket::Create(unsigned port, const char* bindAddress) {
    Close();
    int newDescriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (newDescriptor < 0) {
        return Fail(errno);
    }
    descriptor = newDescriptor;
    loop = &MessageLoop::Current();
    // Without a port or an address the socket stays unbound, and the system picks the local port
    // when it connects.
    if (port == 0 && (bindAddress == nullptr || *bindAddress == 0)) {
        return true;
    }
    sockaddr_in address;
    if (!ResolveIpv4Address(bindAddress, port, address)) {
        lastError = WSAEINVAL;
        Close();
        return false;
    }
    // Lets a listener come back on its port while old connections linger; two listeners on
    // one port still exclude each other.
    int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, because the system calls in Close may overwrite errno.
        int errnum = errno;
        Close();
        return Fail(errnum);
    }
    return true;
}

bool CAsyncSocket::Connect(const char* host, unsigned port) {
    if (descriptor < 0) {
        lastError = WSAENOTSOCK;
        return false;
    }
    sockaddr_in address;
    if (host == nullptr || *host == 0 || !ResolveIpv4Address(host, port, address)) {
        lastError = WSAEINVAL;
        return false;
    }
    state = State::kConnecting;
    readEnded = false;
    connectError = 0;
    SetNoDelay(descriptor);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // A connection made at once is told by the return value alone: the state is already
        // connected, so no connect event follows.
        state = State::kConnected;
        readArmed = true;
        UpdateWatch();
        return true;
    }
    int errnum = errno;
    // Only errors that can't be an outcome of the connection attempt itself fail here; a refusal,
    // for one, is kept and delivered through the connect event like a late one.
    if (errnum != EINPROGRESS && !IsConnectOutcome(errnum)) {
        state = State::kIdle;
        return Fail(errnum);
    }
    // Zero means the outcome is still open and ConnectCompleted has to ask the system for it.
    connectError = errnum == EINPROGRESS ? 0 : errnum;
    writeArmed = true;
    UpdateWatch();
    lastError = WSAEWOULDBLOCK;
    return false;
}

bool CAsyncSocket::Listen(int backlog) {
    if (descriptor < 0) {
        lastError = WSAENOTSOCK;
        return false;
    }
    if (listen(descriptor, backlog) != 0) {
        return Fail(errno);
    }
    // Opened while descriptors are still to be had; a repeated Listen keeps the one it has.
    if (reserve < 0) {
        reserve = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    state = State::kListening;
    readArmed = true;
    UpdateWatch();
    return true;
}

bool CAsyncSocket::Accept(CAsyncSocket& connected) {
    if (state != State::kListening) {
        lastError = WSAEINVAL;
        return false;
    }
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // On Linux an accepted socket doesn't inherit the listener's non-blocking mode, so both flags
    // are given again.
    int newDescriptor = accept4(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                                SOCK_NONBLOCK | SOCK_CLOEXEC);
    readArmed = true;
    UpdateWatch();
    if (newDescriptor < 0) {
        int errnum = errno;
        if (errnum == EMFILE || errnum == ENFILE) {
            RefuseWaitingConnection();
        }
        return Fail(errnum);
    }
    connected.Adopt(newDescriptor);
    if (peer.sin_family == AF_INET && peerLength == sizeof peer) {
        // Must come after Adopt, whose Close clears the stored peer. GetPeerName prefers this
        // copy, since getpeername fails once the connection is gone.
        connected.acceptedPeer = peer;
    }
    return true;
}

int CAsyncSocket::Send(const void* bytes, int length) {
    if (state != State::kConnected) {
        lastError = WSAENOTCONN;
        return -1;
    }
    // May take fewer bytes than asked, and the caller has to send the rest. MSG_NOSIGNAL makes a
    // write to a broken connection fail with EPIPE where SIGPIPE would otherwise end the process.
    ssize_t sent = send(descriptor, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (sent >= 0) {
        return static_cast<int>(sent);
    }
    int errnum = errno;
    if (errnum == EAGAIN || errnum == EWOULDBLOCK) {
        // The send event is armed only here, after a full buffer; a socket that is merely writable
        // reports nothing.
        writeArmed = true;
        UpdateWatch();
    }
    Fail(errnum);
    return -1;
}

int CAsyncSocket::GetUnacknowledgedBytes() const {
    int bytes = 0;
    if (descriptor < 0 || ioctl(descriptor, SIOCOUTQ, &bytes) != 0) {
        return 0;
    }
    return bytes;
}

PeerState CAsyncSocket::GetPeerState() const {
    PeerState state;
    if (descriptor < 0) {
        state.gone = state.closed = true;
        return state;
    }
    // If the system can't tell, the state keeps its defaults, and the partner reads as neither
    // gone nor closed.
    ReadPeerState(descriptor, state);
    return state;
}

int CAsyncSocket::Receive(void* buffer, int length) {
    if (state != State::kConnected) {
        lastError = WSAENOTCONN;
        return -1;
    }
    ssize_t received = recv(descriptor, buffer, static_cast<size_t>(length), 0);
    // Taken before UpdateWatch, whose system call may change errno.
    int errnum = errno;
    // After the partner's end the descriptor stays readable for good, so arming it again would
    // repeat the close event without end.
    readArmed = !readEnded;
    UpdateWatch();
    if (received >= 0) {
        return static_cast<int>(received);
    }
    Fail(errnum);
    return -1;
}

bool CAsyncSocket::GetPeerName(std::string& address, unsigned& port) const {
    if (descriptor < 0) {
        return false;
    }
    sockaddr_in peer = acceptedPeer.value_or(sockaddr_in{});
    socklen_t length = sizeof peer;
    if (!acceptedPeer &&
        getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return false;
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(peer.sin_port);
    return true;
}

void CAsyncSocket::Close() {
    if (reserve >= 0) {
        close(reserve);
        reserve = -1;
    }
    if (descriptor < 0) {
        return;
    }
    if (state == State::kConnected || state == State::kEnded) {
        DiscardUnreadInput();
    }
    // Closing the descriptor takes it out of the loop's epoll set as well.
    if (watched) {
        // The loop must drop its entry before the number is released, because the system may give
        // the same number to the next descriptor opened.
        loop->ForgetDescriptor(descriptor);
        watched = false;
    }
    close(descriptor);
    descriptor = -1;
    acceptedPeer.reset();
    state = State::kIdle;
    readEnded = false;
    readArmed = false;
    writeArmed = false;
    watchedEvents = 0;
}

void CAsyncSocket::Abort() {
    if (descriptor >= 0) {
        // Lingering switched on with a time of zero makes close send a reset and drop the unsent
        // output.
        const linger reset{1, 0};
        setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // Leaving the connected state makes Close skip the reading of unread input, which serves
        // only an orderly end.
        state = State::kIdle;
    }
    Close();
}

// The system answers the close of a connection whose input is still unread with a reset, and
// the reset throws away what is still on its way to the peer: the end of a last answer the peer
// is waiting for. What has arrived and will never be read goes first, so the close sends that
// output and its end as usual. Bounded by what the system holds for the connection.
void CAsyncSocket::DiscardUnreadInput() {
    char discarded[kDiscardChunkBytes];
    // Each round counts as a full chunk however little it read, so there are at most 16 MiB / 16
    // KiB = 1024 rounds.
    for (size_t total = 0; total < kMostDiscardedBytes; total += kDiscardChunkBytes) {
        if (recv(descriptor, discarded, sizeof discarded, MSG_DONTWAIT) <= 0) {
            return;
        }
    }
}

void CAsyncSocket::RefuseWaitingConnection() {
    if (reserve < 0) {
        return;
    }
    // Frees one number for accept4 to use; closing the refused connection then frees it again for
    // the new spare.
    close(reserve);
    int refused = accept4(descriptor, nullptr, nullptr, SOCK_CLOEXEC);
    if (refused >= 0) {
        close(refused);
    }
    reserve = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void CAsyncSocket::OnAccept(int32_t) {}
void CAsyncSocket::OnConnect(int32_t) {}
void CAsyncSocket::OnReceive(int32_t) {}
void CAsyncSocket::OnSend(int32_t) {}
void CAsyncSocket::OnClose(int32_t) {}

bool CAsyncSocket::Fail(int errnum) {
    lastError = SocketErrorFromErrno(errnum);
    return false;
}

void CAsyncSocket::Adopt(int newDescriptor) {
    Close();
    descriptor = newDescriptor;
    SetNoDelay(descriptor);
    loop = &MessageLoop::Current();
    state = State::kConnected;
    readEnded = false;
    readArmed = true;
    UpdateWatch();
}

// The watch is one-shot: a report disables it (errors and hang-ups too, which would otherwise
// be reported without end), and the events still enabled are armed again afterwards. So an
// event costs no system call to disable, and one to enable again.
void CAsyncSocket::UpdateWatch() {
    std::uint32_t events = (readArmed ? std::uint32_t{EPOLLIN | EPOLLRDHUP} : 0u) |
                           (writeArmed ? std::uint32_t{EPOLLOUT} : 0u);
    // After a report watchedEvents is 0, so with both flags clear this returns without a system
    // call and the disabled registration stays in place. The next event armed then needs only
    // ChangeWatch.
    if (descriptor < 0 || events == watchedEvents) {
        return;
    }
    if (events == 0) {
        loop->UnwatchDescriptor(descriptor);
        watched = false;
    } else if (watched) {
        loop->ChangeWatch(descriptor, events | EPOLLONESHOT);
    } else {
        watched = loop->WatchDescriptor(descriptor, events | EPOLLONESHOT,
                                        [this](std::uint32_t ready) { OnDescriptorReady(ready); });
    }
    // After a failed registration this stays 0, so the next UpdateWatch with an armed event tries
    // again.
    watchedEvents = watched ? events : 0;
}

void CAsyncSocket::OnDescriptorReady(std::uint32_t events) {
    // The report disabled the watch.
    watchedEvents = 0;
    HandleReady(events);
    // Arms whatever is still due, such as a read that turned out to have nothing waiting. If a
    // handler closed the socket, the descriptor is -1 and nothing happens.
    UpdateWatch();
}

void CAsyncSocket::HandleReady(std::uint32_t events) {
    switch (state) {
        case State::kConnecting:
            ConnectCompleted();
            return;
        case State::kListening:
            readArmed = false;
            UpdateWatch();
            OnAccept(0);
            return;
        case State::kConnected:
            break;
        default:
            return;
    }
    // Errors and hang-ups count as writable too, so that a sender waiting for room tries again and
    // learns the error from Send.
    if (writeArmed && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
        writeArmed = false;
        UpdateWatch();
        OnSend(0);
    }
    // Tests the flag afresh, because OnSend may have closed the socket, which clears it.
    if (readArmed && (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP)) != 0) {
        ReadReady();
    }
}

void CAsyncSocket::ConnectCompleted() {
    writeArmed = false;
    int error = connectError;
    socklen_t length = sizeof error;
    // An error connect returned at once is used as it is; otherwise SO_ERROR gives the result,
    // with 0 for success.
    if (error == 0) {
        getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (error == 0) {
        state = State::kConnected;
        readArmed = true;
    } else {
        // The descriptor stays open until Close, but Send and Receive now fail with WSAENOTCONN.
        state = State::kEnded;
    }
    UpdateWatch();
    OnConnect(error == 0 ? 0 : SocketErrorFromErrno(error));
}

// Tells data from the partner's close by a look at the next byte.
void CAsyncSocket::ReadReady() {
    char next;
    ssize_t peeked = recv(descriptor, &next, 1, MSG_PEEK | MSG_DONTWAIT);
    // A report without data leaves readArmed set, so the watch is armed again and no handler is
    // called.
    if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    int errnum = errno;
    readArmed = false;
    UpdateWatch();
    if (peeked > 0) {
        OnReceive(0);
        return;
    }
    // The state stays connected: the partner may have closed only its sending side, and Send can
    // still reach it.
    readEnded = true;
    OnClose(peeked == 0 ? 0 : SocketErrorFromErrno(errnum));
}

}  // namespace platform
