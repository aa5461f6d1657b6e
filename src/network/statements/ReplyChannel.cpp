#include "network/statements/ReplyChannel.h"

#include "network/statements/ReplyOutput.h"

ReplyChannel::~ReplyChannel() {
    Done();
}

void ReplyChannel::WaitForOutputRoom() {
    output->WaitForRoom();
}

bool ReplyChannel::Reply(std::unique_ptr<IpConnectionData> message) {
    {
        std::lock_guard guard(lock);
        if (state != State::kWaiting) {
            return false;
        }
        state = State::kReplied;
        counted = message != nullptr ? message->GetEncodedSize() : 0;
        if (counted != 0) {
            output->Add(this, connection, counted);
        }
        reply = std::move(message);
    }
    if (IpConnectionTask::PostCommand(connection, kReplyCommand)) {
        return true;
    }
    Cancel();
    return false;
}

std::unique_ptr<IpConnectionData> ReplyChannel::TakeReply() {
    std::lock_guard guard(lock);
    return std::move(reply);
}

void ReplyChannel::ReportProgress(std::int64_t unsent, const TakingRate& taking, bool held) {
    bool counting = false;
    {
        std::lock_guard guard(lock);
        counting = counted != 0;
    }
    if (counting) {
        output->Report(this, unsent, taking, held);
    }
}

void ReplyChannel::Done() {
    std::int64_t released = 0;
    {
        std::lock_guard guard(lock);
        std::swap(released, counted);
    }
    if (released != 0) {
        output->Remove(this);
    }
}

bool ReplyChannel::Cancel() {
    std::unique_ptr<IpConnectionData> dropped;
    {
        std::lock_guard guard(lock);
        state = State::kCancelled;
        dropped = std::move(reply);
    }
    Done();
    return dropped != nullptr;
}

bool ReplyChannel::IsCancelled() {
    std::lock_guard guard(lock);
    return state == State::kCancelled;
}
