#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "network/IpConnectionData.h"
#include "network/IpConnectionTask.h"
#include "network/IpOutputBudget.h"

class ReplyOutput;

// The way from a LISTEN event's procedure back to the connection that waits for its answer.
// The script gives the reply once (an empty one when the procedure gave none), which tells the
// connection to take it, and goes on: the connection sends it in the background. The reply
// counts in the run's reply output from then until its connection has taken it into its queue,
// which counts its bytes from then on, or cannot take it any more. A connection that has ended
// cancels the channel.
class ReplyChannel {
public:
    // The command that tells the connection that its reply has come.
    static constexpr std::int64_t kReplyCommand = IpConnectionTask::kFirstOwnCommand;
    static constexpr const char* kNotConnected = "Client not connected";

    ReplyChannel(const IpConnectionTask::Address& connection, std::shared_ptr<ReplyOutput> output)
        : connection(connection), output(std::move(output)) {}
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;
    ~ReplyChannel();

    // Waits while the run's replies have no room for it (ReplyOutput::WaitForRoom), then hands
    // it over. False when the connection was closed meanwhile: nobody takes the reply any more.
    bool Reply(std::unique_ptr<IpConnectionData> message);
    // The connection's side, once told: the reply, null or without elements for an empty one.
    std::unique_ptr<IpConnectionData> TakeReply();
    // Where the connection is to keep what its system does not take at once.
    IpOutputPlacement GetPlacement();
    // The connection's side: the reply is in its queue, or cannot go any more.
    void Done();
    // No reply is taken any more; one given and not taken is dropped: true then.
    bool Cancel();
    // The connection has ended: nobody takes a reply any more.
    bool IsCancelled();

private:
    enum class State { kWaiting, kReplied, kCancelled };

    const IpConnectionTask::Address connection;
    const std::shared_ptr<ReplyOutput> output;
    std::mutex lock;
    State state = State::kWaiting;
    std::unique_ptr<IpConnectionData> reply;
    IpOutputPlacement placement;
    // What the reply counts in the output until it is done.
    std::int64_t counted = 0;
};
