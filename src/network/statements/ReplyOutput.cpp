#include "network/statements/ReplyOutput.h"

void ReplyOutput::WaitForRoom() {
    std::unique_lock guard(lock);
    const auto hasRoom = [this] { return stopped || waiting <= limit; };
    while (!changed.wait_for(guard, roomWait, hasRoom)) {
        EndLargestReply();
    }
}

// A connection told to end releases its reply soon; it is not told twice.
void ReplyOutput::EndLargestReply() {
    Reply* largest = nullptr;
    for (auto& [key, reply] : replies) {
        if (!reply.ending && (largest == nullptr || reply.bytes > largest->bytes)) {
            largest = &reply;
        }
    }
    if (largest != nullptr) {
        largest->ending = true;
        IpConnectionTask::PostCommand(largest->connection, kEndCommand);
    }
}

void ReplyOutput::Add(const void* reply, const IpConnectionTask::Address& connection,
                      std::int64_t bytes) {
    std::lock_guard guard(lock);
    waiting += bytes;
    replies[reply] = Reply{connection, bytes, false};
}

void ReplyOutput::Remove(const void* reply) {
    {
        std::lock_guard guard(lock);
        auto found = replies.find(reply);
        if (found == replies.end()) {
            return;
        }
        waiting -= found->second.bytes;
        replies.erase(found);
    }
    changed.notify_all();
}

void ReplyOutput::Stop() {
    {
        std::lock_guard guard(lock);
        stopped = true;
    }
    changed.notify_all();
}

std::int64_t ReplyOutput::Waiting() {
    std::lock_guard guard(lock);
    return waiting;
}
