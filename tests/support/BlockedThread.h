#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// The kernel's id of the calling thread.
inline pid_t CurrentThreadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Whether the thread of this process sleeps in a blocking call (state S or D): it waits for a
// lock, an event or input, rather than running or waiting for a processor.
inline bool IsThreadBlocked(pid_t threadId) {
    std::ifstream stat("/proc/self/task/" + std::to_string(threadId) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) {
        return false;
    }
    const char state = line[nameEnd + 2];
    return state == 'S' || state == 'D';
}

// Polls until the thread, once it has put its id into threadId, blocks; false when the limit
// passed first.
inline bool WaitUntilThreadBlocks(const std::atomic<pid_t>& threadId,
                                  std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (threadId == 0 || !IsThreadBlocked(threadId)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
