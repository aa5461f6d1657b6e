#include "datastores/odbc/OdbcCancelOnStop.h"

#include <chrono>

#include "datastores/odbc/OdbcDriverManager.h"

namespace {

// How often a call that has not ended is cancelled again.
constexpr auto kCancelRepeat = std::chrono::milliseconds(100);

}  // namespace

OdbcCancelOnStop::~OdbcCancelOnStop() {
    if (canceller.joinable()) {
        canceller.join();
    }
}

bool OdbcCancelOnStop::Begin(void* statementHandle) {
    std::lock_guard lock(mutex);
    if (stopped) {
        return false;
    }
    running = statementHandle;
    return true;
}

void OdbcCancelOnStop::End() {
    // Waits for a cancel under way: the handle outlives every SQLCancel on it.
    std::lock_guard lock(mutex);
    running = nullptr;
    ended.notify_all();
}

void OdbcCancelOnStop::Stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    if (running != nullptr && !canceller.joinable()) {
        canceller = std::thread([this] { CancelUntilEnded(); });
    }
}

void OdbcCancelOnStop::CancelUntilEnded() {
    std::unique_lock lock(mutex);
    while (running != nullptr) {
        DriverManager().SQLCancel(running);
        ended.wait_for(lock, kCancelRepeat, [this] { return running == nullptr; });
    }
}
