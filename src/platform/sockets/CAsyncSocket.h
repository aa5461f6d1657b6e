#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sockets/PeerState.h"

namespace platform {

class MessageLoop;

// The asynchronous socket of the window class library: a non-blocking IPv4 stream socket whose
// events (accept, connect, receive, send, close) are called on the thread that created or
// accepted it, while that thread waits for messages in its loop.
//
// As with Windows Sockets, an event is reported once and then again only after the call that
// re-enables it: receive and close after Receive, accept after Accept, send after a Send that
// would have blocked. A failed connect is always reported through the connect event. Errors
// are Windows Sockets codes (see SocketError.h), read with GetLastError.
//
// All calls, and the destruction, belong to the socket's thread; an event handler must not
// destroy its own socket.
class CAsyncSocket {
public:
    CAsyncSocket() = default;
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Makes the socket; a port or a bind address (dotted or a host name) binds it, as a
    // listening socket needs.
    bool Create(unsigned port = 0, const char* bindAddress = nullptr);
    // False with WSAEWOULDBLOCK while the connection is under way; the connect event follows.
    bool Connect(const char* host, unsigned port);
    bool Listen(int backlog);
    // Hands the next waiting connection to a socket that is not open. When the process has no
    // descriptor left, the waiting connection is closed (the listening socket keeps one in
    // reserve for that) and the error is WSAEMFILE.
    bool Accept(CAsyncSocket& connected);
    // The byte count, or -1 (then GetLastError).
    int Send(const void* bytes, int length);
    // The byte count, 0 when the partner closed, or -1 (then GetLastError).
    int Receive(void* buffer, int length);
    bool GetPeerName(std::string& address, unsigned& port) const;
    // Bytes handed to the system that the partner has not acknowledged yet; 0 when closed.
    int GetUnacknowledgedBytes() const;
    // What the system knows of the partner; a socket that is not open reads as gone.
    PeerState GetPeerState() const;
    void Close();
    // Closes with a reset in place of the closing handshake: the partner learns that what it
    // got is cut, and what the system still holds for it is dropped.
    void Abort();

    bool IsOpen() const { return descriptor >= 0; }
    int32_t GetLastError() const { return lastError; }

protected:
    virtual void OnAccept(int32_t error);
    virtual void OnConnect(int32_t error);
    virtual void OnReceive(int32_t error);
    virtual void OnSend(int32_t error);
    virtual void OnClose(int32_t error);

private:
    enum class State { kIdle, kConnecting, kListening, kConnected, kEnded };

    static constexpr size_t kDiscardChunkBytes = 16384;
    static constexpr size_t kMostDiscardedBytes = 16 * 1024 * 1024;

    bool Fail(int errnum);
    void DiscardUnreadInput();
    void Adopt(int descriptor);
    void UpdateWatch();
    void OnDescriptorReady(std::uint32_t events);
    void HandleReady(std::uint32_t events);
    void ConnectCompleted();
    void ReadReady();
    void RefuseWaitingConnection();

    int descriptor = -1;
    // The partner of an accepted connection, as accepting it told.
    std::optional<sockaddr_in> acceptedPeer;
    // A listening socket's spare descriptor, given up for a moment to take a waiting connection
    // off the queue when the process has none left; otherwise that connection would be
    // reported again and again.
    int reserve = -1;
    State state = State::kIdle;
    MessageLoop* loop = nullptr;
    // Registered with the loop; the events it is armed for (none after a report).
    bool watched = false;
    std::uint32_t watchedEvents = 0;
    bool readArmed = false;
    // The partner closed its side: no receive or close event follows.
    bool readEnded = false;
    bool writeArmed = false;
    int connectError = 0;
    int32_t lastError = 0;
};

}  // namespace platform
