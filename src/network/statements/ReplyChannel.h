#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "network/IpConnectionData.h"

// The way from a LISTEN event's procedure back to the connection task that waits for its
// answer. The script gives the reply once (an empty one when the procedure gave none); the
// task is released by the reply or when its connection is closed from outside.
class ReplyChannel {
public:
    ReplyChannel() = default;
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;

    // False when the connection was closed meanwhile: nobody takes the reply any more.
    bool Reply(std::unique_ptr<IpConnectionData> message);
    // The connection task's wait; false when the channel was cancelled. The message is null
    // or without elements for an empty reply.
    bool WaitForReply(std::unique_ptr<IpConnectionData>& message);
    void Cancel();

private:
    enum class State { kWaiting, kReplied, kCancelled };

    std::mutex lock;
    std::condition_variable changed;
    State state = State::kWaiting;
    std::unique_ptr<IpConnectionData> reply;
};
