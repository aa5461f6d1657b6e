/*
 * Matches a run on one thread with cancels from others through three flags under one mutex. Open
 * arms the run, Execute holds executing true around the callback, and EndExecute wakes a waiting
 * Cancel. A cancel that finds no open run is dropped and counts as success.
 */
#include "foundation/ExecutionCancel.h"

namespace {

thread_local int cancelsUnderWay = 0;

}  // namespace

bool ExecutionCancel::CancelUnderWayOnThisThread() {
    return cancelsUnderWay > 0;
}

void ExecutionCancel::Open() {
    std::lock_guard lock(mutex);
    open = true;
    requested = false;
}

bool ExecutionCancel::Execute(const std::function<void()>& execute) {
    {
        std::lock_guard lock(mutex);
        if (requested) {
            open = false;
            return false;
        }
        executing = true;
    }
    struct EndNotice {
        ExecutionCancel& cancel;
        ~EndNotice() { cancel.EndExecute(); }
    } notice{*this};
    execute();
    return true;
}

void ExecutionCancel::EndExecute() {
    {
        std::lock_guard lock(mutex);
        executing = false;
        open = false;
    }
    executeEnded.notify_all();
}

bool ExecutionCancel::Cancel(const std::function<void()>& deliver) {
    struct UnderWay {
        UnderWay() { ++cancelsUnderWay; }
        ~UnderWay() { --cancelsUnderWay; }
    } underWay;
    std::unique_lock lock(mutex);
    if (!open) {
        return true;
    }
    requested = true;
    const auto deadline = std::chrono::steady_clock::now() + kDeliveryTime;
    // deliver is called with the mutex held, so EndExecute cannot complete during it; wait_for
    // releases the mutex and lets the run end.
    while (executing) {
        deliver();
        if (executeEnded.wait_for(lock, kRetryInterval, [this] { return !executing; })) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}
