#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the driver call that a run's script thread waits in (a long statement, a fetch) when the
// run is asked to stop. The thread that asks starts a canceller, which calls the driver's
// SQLCancel for the statement: a driver drops a cancel that comes before its statement has
// begun to run, so the cancel is repeated until the call has returned. From the stop on, no
// further call begins.
class OdbcCancelOnStop {
public:
    OdbcCancelOnStop() = default;
    // Waits for the canceller, which ends with the call it cancels.
    ~OdbcCancelOnStop();
    OdbcCancelOnStop(const OdbcCancelOnStop&) = delete;
    OdbcCancelOnStop& operator=(const OdbcCancelOnStop&) = delete;

    // The script thread's call on the statement handle is about to begin: false once stopped,
    // and the call must not be made then. Each Begin that succeeds is followed by one End.
    bool Begin(void* statementHandle);
    void End();
    // From any thread; returns at once.
    void Stop();

private:
    void CancelUntilEnded();

    std::mutex mutex;
    std::condition_variable ended;
    void* running = nullptr;
    bool stopped = false;
    std::thread canceller;
};
