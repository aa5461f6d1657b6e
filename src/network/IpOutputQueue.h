#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {
class CAsyncSocket;
}

// The bytes a connection has yet to send. Appending sends whenever a block's worth has
// gathered; Flush sends what it can and stops when the socket would block (the socket's send
// event resumes it). After a send error the queue stays blocked until it is reset.
//
// Resetting empties it: a connection made anew never sends what an earlier one left unsent.
class IpOutputQueue {
public:
    // Empties the queue and clears the blocked state; a block size of 0 keeps the old one.
    void Reset(platform::CAsyncSocket* socket, int blockSize);
    // Both give the socket error of a failed send, else 0.
    int32_t Append(const char* bytes, int length);
    int32_t Flush();
    bool IsBlocked() const { return blocked; }
    // The count of bytes appended and not sent yet.
    size_t QueuedBytes() const { return bytes.size() - sent; }
    // When the queue last began to hold bytes or last got bytes out: the partner's last sign
    // of taking what is sent.
    std::chrono::steady_clock::time_point LastProgress() const { return lastProgress; }
    // The count of bytes the system has taken since the last reset, whether sent on or not.
    std::uint64_t HandedToSystem() const { return handedToSystem; }

private:
    // Sends from the data until the socket would block or fails, counting what went in taken;
    // the socket error of a failed send (the queue then blocked), else 0.
    int32_t SendUntilBlocked(const char* data, size_t size, size_t& taken);

    platform::CAsyncSocket* socket = nullptr;
    int blockSize = 4096;
    std::string bytes;
    size_t sent = 0;
    bool blocked = false;
    std::uint64_t handedToSystem = 0;
    std::chrono::steady_clock::time_point lastProgress;
};
