#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/TextString.h"
#include "network/IpConnectionData.h"
#include "network/IpConnectionTask.h"

// The way from a LISTEN event's procedure back to the connection that waits for its answer.
// The script gives the reply once (an empty one when the procedure gave none), which tells the
// connection to take it; REPLY then waits until the connection has sent it, so that its status
// says whether the client got it. A connection that has ended, and a stop of the run, cancel
// the channel.
class ReplyChannel {
public:
    // The command that tells the connection that its reply has come.
    static constexpr std::int64_t kReplyCommand = IpConnectionTask::kFirstOwnCommand;
    static constexpr const char* kNotConnected = "Client not connected";

    explicit ReplyChannel(const IpConnectionTask::Address& connection) : connection(connection) {}
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;

    // False when the connection was closed meanwhile: nobody takes the reply any more.
    bool Reply(std::unique_ptr<IpConnectionData> message);
    // After a Reply that was taken: waits until the connection has sent the reply, "OK", or
    // has found that it cannot, the reason.
    TextString WaitUntilSent();
    // The connection's side, once told: the reply, null or without elements for an empty one.
    std::unique_ptr<IpConnectionData> TakeReply();
    // The connection's side: the reply has gone out ("OK") or cannot go (the reason).
    void Finish(const TextString& outcome);
    // No reply is taken any more, and one under way ends with the reason.
    void Cancel(const TextString& reason = kNotConnected);

private:
    enum class State { kWaiting, kReplied, kFinished, kCancelled };

    const IpConnectionTask::Address connection;
    std::mutex lock;
    std::condition_variable finished;
    State state = State::kWaiting;
    std::unique_ptr<IpConnectionData> reply;
    TextString outcome;
};
