#include "network/statements/ReplyOutput.h"

#include <algorithm>
#include <tuple>
#include <vector>

// Each client is judged by its taking since its reply began, as soon as the connections have
// answered the questions of a round; a round is asked each poll.
void ReplyOutput::WaitForRoom() {
    std::unique_lock guard(lock);
    const auto hasRoom = [this] { return stopped || waiting <= bounds.limit; };
    while (!hasRoom()) {
        const auto nextRound = std::chrono::steady_clock::now() + kProgressPoll;
        const std::uint64_t asked = AskForProgress();
        const std::uint64_t before = reports;
        changed.wait_until(guard, nextRound,
                           [&] { return hasRoom() || reports - before >= asked; });
        if (hasRoom()) {
            return;
        }
        EndFailingReplies();
        changed.wait_until(guard, nextRound, hasRoom);
    }
}

std::uint64_t ReplyOutput::AskForProgress() {
    std::uint64_t asked = 0;
    for (const auto& [key, reply] : replies) {
        if (!reply.ending && IpConnectionTask::PostCommand(reply.connection, kProgressCommand)) {
            ++asked;
        }
    }
    return asked;
}

// Only a client whose reply lies in the system's buffer can fail; one that took nothing because
// the reply had not reached the system yet does not. Those that read nothing go first, then the
// slowest, the largest replies first among equals. A connection told to end releases its reply
// soon; it is not told twice.
void ReplyOutput::EndFailingReplies() {
    struct Failing {
        Reply* reply;
        TakingRate::Verdict verdict;
    };
    std::vector<Failing> failing;
    std::int64_t left = 0;
    for (auto& [key, reply] : replies) {
        if (reply.ending) {
            continue;
        }
        left += reply.bytes;
        const TakingRate::Verdict verdict = reply.taking.Judge(bounds.taking);
        if (reply.held && reply.bytes > 0 && verdict != TakingRate::Verdict::kKeepsUp) {
            failing.push_back(Failing{&reply, verdict});
        }
    }
    const auto order = [](const Failing& failed) {
        return std::make_tuple(failed.verdict != TakingRate::Verdict::kReadsNothing,
                               failed.reply->taking.AverageRate(), -failed.reply->bytes);
    };
    std::sort(failing.begin(), failing.end(),
              [&](const Failing& one, const Failing& other) { return order(one) < order(other); });
    for (const Failing& failed : failing) {
        if (left <= bounds.limit) {
            return;
        }
        failed.reply->ending = true;
        left -= failed.reply->bytes;
        IpConnectionTask::PostCommand(failed.reply->connection, kEndCommand);
    }
}

void ReplyOutput::Add(const void* reply, const IpConnectionTask::Address& connection,
                      std::int64_t bytes) {
    std::lock_guard guard(lock);
    waiting += bytes;
    replies[reply] = Reply{connection, bytes, false, false, TakingRate()};
}

void ReplyOutput::Report(const void* reply, std::int64_t unsent, const TakingRate& taking,
                         bool held) {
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
        counted.taking = taking;
        ++reports;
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
