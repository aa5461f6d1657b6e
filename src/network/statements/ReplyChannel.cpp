#include "network/statements/ReplyChannel.h"

bool ReplyChannel::Reply(std::unique_ptr<IpConnectionData> message) {
    {
        std::lock_guard guard(lock);
        if (state != State::kWaiting) {
            return false;
        }
        state = State::kReplied;
        reply = std::move(message);
    }
    return IpConnectionTask::PostCommand(connection, kReplyCommand);
}

std::unique_ptr<IpConnectionData> ReplyChannel::TakeReply() {
    std::lock_guard guard(lock);
    return std::move(reply);
}

void ReplyChannel::Cancel() {
    std::lock_guard guard(lock);
    if (state == State::kWaiting) {
        state = State::kCancelled;
    }
}
