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
    changed.notify_all();
    return true;
}

bool ReplyChannel::WaitForReply(std::unique_ptr<IpConnectionData>& message) {
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return state != State::kWaiting; });
    message = std::move(reply);
    return state == State::kReplied;
}

void ReplyChannel::Cancel() {
    {
        std::lock_guard guard(lock);
        if (state == State::kWaiting) {
            state = State::kCancelled;
        }
    }
    changed.notify_all();
}
