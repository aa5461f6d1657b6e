#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "network/IpConnectionData.h"
#include "network/IpConnectionTask.h"

// The way from a LISTEN event's procedure back to the connection that waits for its answer.
// The script gives the reply once (an empty one when the procedure gave none), which tells the
// connection to take it; a connection that has ended cancels the channel.
class ReplyChannel {
public:
    // The command that tells the connection that its reply has come.
    static constexpr std::int64_t kReplyCommand = IpConnectionTask::kFirstOwnCommand;

    explicit ReplyChannel(const IpConnectionTask::Address& connection) : connection(connection) {}
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;

    // False when the connection was closed meanwhile: nobody takes the reply any more.
    bool Reply(std::unique_ptr<IpConnectionData> message);
    // The connection's side, once told: the reply, null or without elements for an empty one.
    std::unique_ptr<IpConnectionData> TakeReply();
    void Cancel();

private:
    enum class State { kWaiting, kReplied, kCancelled };

    const IpConnectionTask::Address connection;
    std::mutex lock;
    State state = State::kWaiting;
    std::unique_ptr<IpConnectionData> reply;
};
