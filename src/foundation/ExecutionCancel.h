#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// A cancel of a script run, for a caller of the engine's Execute. The engine takes a cancel only
// once Execute has set up its run and ignores one that comes earlier, so the request is kept: a
// run cancelled before it began is skipped, and a cancel that comes while Execute runs is
// delivered again and again until Execute has returned (or the delivery time has passed).
class ExecutionCancel {
public:
    static constexpr auto kRetryInterval = std::chrono::milliseconds(10);
    static constexpr auto kDeliveryTime = std::chrono::milliseconds(6000);

    // Takes cancels for the coming run, dropping one kept for an earlier run. A new object takes
    // them already.
    void Open();
    // Calls `execute` unless the run was cancelled first; false when it was skipped. Once
    // `execute` has returned (or thrown) the run takes no more cancels until Open.
    bool Execute(const std::function<void()>& execute);
    // From another thread: keeps the cancel and, while `execute` runs, calls `deliver` (the
    // engine's CancelExecution) every kRetryInterval until it has returned. False when it was
    // still running as the delivery time ran out. An exception of `deliver` ends the repeats and
    // reaches the caller.
    bool Cancel(const std::function<void()>& deliver);
    // Whether a Cancel of any run is under way on the calling thread: what it delivers may reach
    // back to the thread's caller (a window toolkit's message), which must not begin another.
    static bool CancelUnderWayOnThisThread();

private:
    void EndExecute();

    std::mutex mutex;
    std::condition_variable executeEnded;
    bool open = true;
    bool requested = false;
    bool executing = false;
};
