#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "network/IpOutputBudget.h"
#include "platform/files/AnonymousTemporaryFile.h"

namespace platform {
class CAsyncSocket;
}

// The bytes a connection has yet to send. Appending sends whenever a block's worth has
// gathered; Flush sends what it can and stops when the socket would block (the socket's send
// event resumes it). After a send error the queue stays blocked until it is reset.
//
// With a budget, the bytes that wait are counted there, and those that a placement sends to a
// temporary file wait in one (no other process can open it, and it goes with the connection
// or the process, however either ends): they are read back a block at a time as the system
// takes the bytes before them. Should the file fail, what would follow it waits in memory after
// it. The order of the bytes is kept whatever waits where.
//
// Resetting empties it: a connection made anew never sends what an earlier one left unsent.
class IpOutputQueue {
public:
    // What is read back from the temporary file at a time.
    static constexpr size_t kReadBackBlock = 64 * 1024;

    IpOutputQueue() = default;
    ~IpOutputQueue();
    IpOutputQueue(const IpOutputQueue&) = delete;
    IpOutputQueue& operator=(const IpOutputQueue&) = delete;

    // Empties the queue and clears the blocked state; a block size of 0 keeps the old one. What
    // waited is no longer counted in the budget.
    void Reset(platform::CAsyncSocket* socket, int blockSize);
    // Before the first byte: the budget in which the waiting bytes count from now on.
    void SetBudget(std::shared_ptr<IpOutputBudget> budget);
    // The bytes appended until EndPlacement wait as the placement says.
    void BeginPlacement(const IpOutputPlacement& placement);
    // Gives the budget back the room in the file that the placement did not use.
    void EndPlacement();
    // Both give the socket error of a failed send (or of a failed read of the file), else 0.
    int32_t Append(const char* bytes, int length);
    int32_t Flush();
    bool IsBlocked() const { return blocked; }
    // The count of bytes appended and not sent yet.
    size_t QueuedBytes() const {
        return bytes.size() - sent + static_cast<size_t>(fileEnd - fileStart) + tail.size();
    }
    // When the queue last began to hold bytes or last got bytes out: the partner's last sign
    // of taking what is sent.
    std::chrono::steady_clock::time_point LastProgress() const { return lastProgress; }
    // The count of bytes the system has taken since the last reset, whether sent on or not.
    std::uint64_t HandedToSystem() const { return handedToSystem; }
    // The count of bytes given to Append since the last reset, also those a failed send left
    // behind.
    std::uint64_t Appended() const { return appended; }

private:
    // Sends from the data until the socket would block or fails, counting what went in taken;
    // the socket error of a failed send (the queue then blocked), else 0.
    int32_t SendUntilBlocked(const char* data, size_t size, size_t& taken);
    // Bytes the system did not take at once, where the placement puts them.
    void Keep(const char* data, size_t size);
    // False when the file cannot take them.
    bool Spill(const char* data, size_t size);
    // Once the front has gone: the next block of the file, or what waited behind it, comes to
    // the front. False when nothing more waits, or (error set) the file cannot be read.
    bool Refill(int32_t& error);
    // Once every byte of the front has gone; its room goes too, but for a block's.
    void EmptyFront();
    void Count(std::int64_t memory, std::int64_t disk);
    void Release();

    platform::CAsyncSocket* socket = nullptr;
    int blockSize = 4096;
    // The front: the bytes in memory that go first, from sent on.
    std::string bytes;
    size_t sent = 0;
    // Then the bytes of the file from fileStart to fileEnd, and then those in the tail.
    platform::AnonymousTemporaryFile file;
    std::uint64_t fileStart = 0;
    std::uint64_t fileEnd = 0;
    std::string tail;
    bool blocked = false;
    std::uint64_t handedToSystem = 0;
    std::uint64_t appended = 0;
    std::chrono::steady_clock::time_point lastProgress;
    std::shared_ptr<IpOutputBudget> budget;
    // What this queue has counted in the budget, in memory and in the file (room kept
    // included).
    std::int64_t countedMemory = 0;
    std::int64_t countedDisk = 0;
    // What the placement under way still lets wait in memory, and the room it still keeps in
    // the file.
    std::uint64_t memoryAllowance = IpOutputPlacement{}.memory;
    std::uint64_t diskAllowance = 0;
};
