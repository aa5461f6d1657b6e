/*
 * Passes a single reply from the script to its connection under a lock, and keeps the run's reply
 * output informed of its bytes. Reply stores and announces it, TakeReply fetches it, and Done or
 * Cancel ends its counting.
 */
#include "network/statements/ReplyChannel.h"

#include "network/statements/ReplyOutput.h"

ReplyChannel::~ReplyChannel() {
    Done();
}

// The wait comes first, outside the lock: the connection may cancel meanwhile.
bool ReplyChannel::Reply(std::unique_ptr<IpConnectionData> message) {
    const std::int64_t bytes = message != nullptr ? message->GetEncodedSize() : 0;
    if (bytes != 0) {
        output->WaitForRoom(bytes);
    }
    {
        std::lock_guard guard(lock);
        // Refuses a second reply as well as one for a cancelled channel.
        if (state != State::kWaiting) {
            return false;
        }
        state = State::kReplied;
        counted = bytes;
        if (counted != 0) {
            placement = output->Add(this, counted);
        }
        reply = std::move(message);
    }
    // Posted only after the reply is stored, so the connection finds it when the command arrives.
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

IpOutputPlacement ReplyChannel::GetPlacement() {
    std::lock_guard guard(lock);
    return placement;
}

void ReplyChannel::Done() {
    std::int64_t released = 0;
    {
        std::lock_guard guard(lock);
        // Swapping in 0 makes later calls, such as the destructor's, do nothing.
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
