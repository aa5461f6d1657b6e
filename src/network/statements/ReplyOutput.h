#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "network/IpConnectionTask.h"
#include "network/TakingRate.h"

// The bytes of the replies that a run's LISTEN connections have been handed and have not handed
// to the system yet, all clients together. A connection sends its reply in the background;
// REPLY waits only while more than the limit waits, so that the replies of slow clients cannot
// pile up without end, and never for one client's reply. While it waits, it asks the
// connections how far their replies have come (kProgressCommand, answered with Report), which
// counts each reply at what it still holds, and ends the connections whose clients fail the
// taking rule (see TakingRate: one that reads nothing, or takes less than the least rate since
// its reply began) as soon as they do (kEndCommand), those that read nothing first and then the
// slowest, until the rest is within the bound. A client that keeps up is never ended: the wait
// then falls on the script, and what waits stays within the bound and one reply.
class ReplyOutput {
public:
    static constexpr std::int64_t kLimit = 64 * 1024 * 1024;
    // The least a client must take of its reply each second, while REPLY waits for room and at
    // the run's end (ListenerConnectionTask): a quarter of a megabit.
    static constexpr std::int64_t kLeastRate = 32 * 1024;
    // How often a waiting REPLY asks the connections how far their replies have come.
    static constexpr std::chrono::milliseconds kProgressPoll{100};
    // The command that ends a connection whose reply is given up for the bound.
    static constexpr std::int64_t kEndCommand = IpConnectionTask::kFirstOwnCommand + 1;
    // The command that asks a connection to Report how far its reply has come.
    static constexpr std::int64_t kProgressCommand = IpConnectionTask::kFirstOwnCommand + 3;

    struct Bounds {
        std::int64_t limit = kLimit;
        TakingRate::Rule taking{kLeastRate};
    };

    ReplyOutput() : ReplyOutput(Bounds{}) {}
    // Tests give smaller bounds.
    explicit ReplyOutput(Bounds bounds) : bounds(bounds) {}
    ReplyOutput(const ReplyOutput&) = delete;
    ReplyOutput& operator=(const ReplyOutput&) = delete;

    // Waits while more than the limit waits to be sent, or until Stop.
    void WaitForRoom();
    // The reply, known by its key until it is removed, waits on the connection.
    void Add(const void* reply, const IpConnectionTask::Address& connection, std::int64_t bytes);
    // The connection's side: the bytes of the reply it still holds, its client's taking of the
    // reply, and whether the system holds bytes the client has not taken (without, the client
    // cannot be slow).
    void Report(const void* reply, std::int64_t unsent, const TakingRate& taking, bool held);
    void Remove(const void* reply);
    // Any thread: every wait ends, now and later.
    void Stop();
    std::int64_t Waiting();
    // What a client must keep to, here and at the run's end.
    const TakingRate::Rule& TakingRule() const { return bounds.taking; }

private:
    struct Reply {
        IpConnectionTask::Address connection;
        std::int64_t bytes = 0;
        bool ending = false;
        bool held = false;
        TakingRate taking;
    };

    // The count of connections asked.
    std::uint64_t AskForProgress();
    void EndFailingReplies();

    const Bounds bounds;
    std::mutex lock;
    std::condition_variable changed;
    std::int64_t waiting = 0;
    // Reports received so far, to tell when a round of questions is answered.
    std::uint64_t reports = 0;
    bool stopped = false;
    std::unordered_map<const void*, Reply> replies;
};
