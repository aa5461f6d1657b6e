#pragma once

#include <cstddef>
#include <cstdint>

struct sockaddr_in;

namespace platform {

class WaitObject;

// Waits until the descriptor is ready for the poll events: 0, WSAETIMEDOUT when the time (below
// 0: none) ran out, WSAEINTR once `stop` (null: none) is signalled, else the error code.
int32_t WaitForSocket(int descriptor, short events, int timeoutMs, WaitObject* stop);

// A blocking IPv4 TCP connection for conversations that wait on the calling thread (mail and
// file transfer clients). Every call that waits takes the longest time it may wait, so that a
// peer that never answers cannot hold the caller. Errors are Windows Sockets codes (see
// SocketError.h): WSAEINVAL for a host that does not resolve, WSAETIMEDOUT when the time ran
// out. A wait ends early, with WSAEINTR, when the socket's stop is signalled.
class StreamSocket {
public:
    StreamSocket() = default;
    ~StreamSocket();
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // 0 when connected, else the error code.
    int32_t Connect(const char* host, unsigned port, int timeoutMs);
    // Sends every byte; 0, or the error code (WSAETIMEDOUT when the peer stopped reading).
    int32_t SendAll(const char* bytes, size_t length, int timeoutMs);
    // Sends what the system takes of the bytes, waiting at most the time for it to take any;
    // sent tells how many. 0, or the error code (WSAETIMEDOUT when it took none in the time).
    int32_t SendSome(const char* bytes, size_t length, size_t& sent, int timeoutMs);
    // Waits for bytes and reads what has come, at most capacity; received 0 means the peer
    // closed its side. 0, or the error code.
    int32_t Receive(char* buffer, size_t capacity, size_t& received, int timeoutMs);
    void Close();
    bool IsOpen() const { return descriptor >= 0; }
    // Takes over a connected descriptor (closing any earlier one) and makes it non-blocking.
    void Adopt(int connected);
    // The local address of the connection, in network byte order; false when not connected.
    bool GetLocalAddress(sockaddr_in& address) const;
    // What every later wait of the socket also ends on (null: nothing); it must outlive them.
    void SetStop(WaitObject* signal) { stop = signal; }
    WaitObject* GetStop() const { return stop; }

private:
    // 0 when the descriptor became ready for the events within the time, else the error code.
    int32_t WaitFor(short events, int timeoutMs) const;

    int descriptor = -1;
    WaitObject* stop = nullptr;
};

}  // namespace platform
