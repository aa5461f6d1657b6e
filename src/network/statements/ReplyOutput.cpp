#include "network/statements/ReplyOutput.h"

void ReplyOutput::WaitForRoom() {
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return stopped || waiting <= limit; });
}

void ReplyOutput::Add(std::int64_t bytes) {
    std::lock_guard guard(lock);
    waiting += bytes;
}

void ReplyOutput::Remove(std::int64_t bytes) {
    {
        std::lock_guard guard(lock);
        waiting -= bytes;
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
