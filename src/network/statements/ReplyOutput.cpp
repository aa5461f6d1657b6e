#include "network/statements/ReplyOutput.h"

#include <algorithm>
#include <vector>

// Each client's taking is judged over the wait only: a wait begins its stretch afresh.
void ReplyOutput::WaitForRoom() {
    std::unique_lock guard(lock);
    const auto hasRoom = [this] { return stopped || waiting <= bounds.limit; };
    if (hasRoom()) {
        return;
    }
    for (auto& [key, reply] : replies) {
        reply.taking = TakingRate();
    }
    auto judgement = std::chrono::steady_clock::now() + bounds.roomWait;
    for (;;) {
        AskForProgress();
        const auto until = std::min(std::chrono::steady_clock::now() + kProgressPoll, judgement);
        if (changed.wait_until(guard, until, hasRoom)) {
            return;
        }
        if (std::chrono::steady_clock::now() >= judgement) {
            EndSlowReplies();
            judgement = std::chrono::steady_clock::now() + bounds.roomWait;
        }
    }
}

void ReplyOutput::AskForProgress() {
    for (const auto& [key, reply] : replies) {
        if (!reply.ending) {
            IpConnectionTask::PostCommand(reply.connection, kProgressCommand);
        }
    }
}

// A client whose reply lies in the system's buffer, and that took less than the least rate over
// most of the room wait at least, is slow; one that took nothing because the reply had not
// reached the system yet is not. A connection told to end releases its reply soon; it is not
// told twice.
void ReplyOutput::EndSlowReplies() {
    const auto shortest = bounds.roomWait * 3 / 4;
    std::vector<Reply*> slow;
    std::int64_t left = 0;
    for (auto& [key, reply] : replies) {
        if (reply.ending) {
            continue;
        }
        left += reply.bytes;
        if (reply.held && reply.bytes > 0 && reply.taking.IsBelow(bounds.leastRate, shortest)) {
            slow.push_back(&reply);
        }
    }
    std::sort(slow.begin(), slow.end(), [](const Reply* one, const Reply* other) {
        return one->taking.TakenOverStretch() != other->taking.TakenOverStretch()
                   ? one->taking.TakenOverStretch() < other->taking.TakenOverStretch()
                   : one->bytes > other->bytes;
    });
    for (Reply* reply : slow) {
        if (left <= bounds.limit) {
            return;
        }
        reply->ending = true;
        left -= reply->bytes;
        IpConnectionTask::PostCommand(reply->connection, kEndCommand);
    }
}

void ReplyOutput::Add(const void* reply, const IpConnectionTask::Address& connection,
                      std::int64_t bytes) {
    std::lock_guard guard(lock);
    waiting += bytes;
    replies[reply] = Reply{connection, bytes, false, false, TakingRate()};
}

void ReplyOutput::Report(const void* reply, std::int64_t unsent, std::uint64_t taken, bool held) {
    {
        std::lock_guard guard(lock);
        auto found = replies.find(reply);
        if (found == replies.end()) {
            return;
        }
        Reply& counted = found->second;
        const std::int64_t bytes = std::clamp<std::int64_t>(unsent, 0, counted.bytes);
        waiting -= counted.bytes - bytes;
        counted.bytes = bytes;
        counted.held = held;
        const auto now = std::chrono::steady_clock::now();
        if (counted.taking.IsStarted()) {
            counted.taking.Note(now, taken);
        } else {
            counted.taking.Start(now, taken);
        }
    }
    changed.notify_all();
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
