#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "network/IpConnectionTask.h"
#include "platform/tasking/Message.h"

// The messages of a run's LISTEN clients that wait for the script to take them, against a bound
// for all listeners together. Beyond it, a connection keeps the message it has received and
// reads no further until its turn comes (kRoomCommand, longest waiting first), and the
// listeners accept no connection until no connection waits for room
// (IpListenerTask::kResumeAccepting): a flood of requests waits in the system's backlog, not in
// the script's queue. It also counts the messages dropped because their clients had gone.
//
// Its lock is the innermost: it calls nothing but the posting of thread messages.
class WaitingMessages {
public:
    static constexpr std::size_t kLimit = 64;
    // The command that tells a connection that its message may go to the script now.
    static constexpr std::int64_t kRoomCommand = IpConnectionTask::kFirstOwnCommand + 4;

    explicit WaitingMessages(std::size_t limit = kLimit) : limit(limit) {}
    WaitingMessages(const WaitingMessages&) = delete;
    WaitingMessages& operator=(const WaitingMessages&) = delete;

    // A listener's thread: whether it may accept a connection now; when not, it is told once
    // there is room again.
    bool MayAccept(platform::ThreadId listener);
    // A connection's thread: true when the connection may hand its message to the script now,
    // which then counts until Release; false when the message must wait: the connection is told
    // kRoomCommand when its turn comes, and asks again.
    bool Admit(const IpConnectionTask::Address& connection);
    // Any thread: a message admitted has left the waiting ones (the script took it, or it was
    // dropped).
    void Release();
    // The connection has ended: a turn given to it and not used yet passes on.
    void Forget(std::uint64_t connection);
    std::size_t Count();

    // Any thread: a message whose client had gone was dropped unserved.
    void CountDropped();
    // The count of messages dropped since the last take.
    std::uint64_t TakeDropped();

private:
    // Under the lock: a place among the waiting messages is free; it passes to the connection
    // that has waited longest for one, else the listeners go on accepting.
    void ReleasePlace();

    const std::size_t limit;
    std::mutex lock;
    std::size_t admitted = 0;
    // The connections whose messages wait for room, longest waiting first, and those whose turn
    // has come (true) and that have not asked again yet.
    std::deque<IpConnectionTask::Address> queue;
    std::unordered_map<std::uint64_t, bool> turns;
    std::unordered_set<platform::ThreadId> heldListeners;
    std::uint64_t dropped = 0;
};
