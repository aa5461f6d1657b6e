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
    if (IpConnectionTask::PostCommand(connection, kReplyCommand)) {
        return true;
    }
    Cancel();
    return false;
}

TextString ReplyChannel::WaitUntilSent() {
    std::unique_lock guard(lock);
    finished.wait(guard, [this] { return state != State::kReplied; });
    return outcome;
}

std::unique_ptr<IpConnectionData> ReplyChannel::TakeReply() {
    std::lock_guard guard(lock);
    return std::move(reply);
}

void ReplyChannel::Finish(const TextString& text) {
    {
        std::lock_guard guard(lock);
        if (state != State::kReplied) {
            return;
        }
        state = State::kFinished;
        outcome = text;
    }
    finished.notify_all();
}

void ReplyChannel::Cancel(const TextString& reason) {
    {
        std::lock_guard guard(lock);
        if (state == State::kWaiting) {
            state = State::kCancelled;
        } else if (state == State::kReplied) {
            state = State::kFinished;
            outcome = reason;
        }
    }
    finished.notify_all();
}
