#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "network/IpConnectionTask.h"

// The bytes of the replies that a run's LISTEN connections have been handed and have not sent
// yet, all clients together. A connection sends its reply in the background; REPLY waits only
// while more than the limit waits, so that the replies of slow clients cannot pile up without
// end, and never for one client's reply. Nor does it wait for the slow clients for long: each
// time the room wait passes without room, the connection whose reply is the largest of those
// waiting is told to end without it (kEndCommand), so that the bound falls on the connections
// that fill it.
class ReplyOutput {
public:
    static constexpr std::int64_t kLimit = 64 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kRoomWait{1000};
    // The command that ends a connection whose reply is given up for the bound.
    static constexpr std::int64_t kEndCommand = IpConnectionTask::kFirstOwnCommand + 1;

    explicit ReplyOutput(std::int64_t limit = kLimit,
                         std::chrono::milliseconds roomWait = kRoomWait)
        : limit(limit), roomWait(roomWait) {}
    ReplyOutput(const ReplyOutput&) = delete;
    ReplyOutput& operator=(const ReplyOutput&) = delete;

    // Waits while more than the limit waits to be sent, or until Stop.
    void WaitForRoom();
    // The reply, known by its key until it is removed, waits on the connection.
    void Add(const void* reply, const IpConnectionTask::Address& connection, std::int64_t bytes);
    void Remove(const void* reply);
    // Any thread: every wait ends, now and later.
    void Stop();
    std::int64_t Waiting();

private:
    struct Reply {
        IpConnectionTask::Address connection;
        std::int64_t bytes = 0;
        bool ending = false;
    };

    void EndLargestReply();

    const std::int64_t limit;
    const std::chrono::milliseconds roomWait;
    std::mutex lock;
    std::condition_variable changed;
    std::int64_t waiting = 0;
    bool stopped = false;
    std::unordered_map<const void*, Reply> replies;
};
