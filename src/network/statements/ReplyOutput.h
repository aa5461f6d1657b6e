#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The bytes of the replies that a run's LISTEN connections have been handed and have not sent
// yet, all clients together. A connection sends its reply in the background; REPLY waits only
// while more than the limit waits, so that the replies of slow clients cannot pile up without
// end, and never for one client's reply.
class ReplyOutput {
public:
    static constexpr std::int64_t kLimit = 64 * 1024 * 1024;

    explicit ReplyOutput(std::int64_t limit = kLimit) : limit(limit) {}
    ReplyOutput(const ReplyOutput&) = delete;
    ReplyOutput& operator=(const ReplyOutput&) = delete;

    // Waits while more than the limit waits to be sent, or until Stop.
    void WaitForRoom();
    void Add(std::int64_t bytes);
    void Remove(std::int64_t bytes);
    // Any thread: every wait ends, now and later.
    void Stop();
    std::int64_t Waiting();

private:
    const std::int64_t limit;
    std::mutex lock;
    std::condition_variable changed;
    std::int64_t waiting = 0;
    bool stopped = false;
};
