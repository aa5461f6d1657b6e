#pragma once

#include <condition_variable>
#include <mutex>

// The start and end of a task, shared by the task, its thread, the registry and every thread
// that waits for the task. A task is deleted by its own thread as soon as it has ended; waiters
// hold this object instead, so that it stays valid after the task is gone.
class MultiTaskingCompletion {
public:
    void MarkStarted();
    // Called once the task object is gone.
    void MarkClosed();
    bool IsClosed();
    // Waits until the task has started or closed; true when it started.
    bool WaitUntilStartedOrClosed();
    void WaitUntilClosed();

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool closed = false;
};
