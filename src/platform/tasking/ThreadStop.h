#pragma once

namespace platform {

class WaitObject;

// The stop that ends a wait of the calling thread deep inside a call that is handed none (the
// open of a named file, which may wait for a FIFO's peer): a run's script thread names its
// run's stop signal while it loads and runs the script, so that such a wait ends with the run.
// Null while the thread names none; such a wait then lasts as long as it must.
WaitObject* ThreadStop();

// Names the calling thread's stop while it lives; the stop named before comes back after.
class ThreadStopScope {
public:
    explicit ThreadStopScope(WaitObject* stop);
    ~ThreadStopScope();
    ThreadStopScope(const ThreadStopScope&) = delete;
    ThreadStopScope& operator=(const ThreadStopScope&) = delete;

private:
    WaitObject* previous;
};

}  // namespace platform
