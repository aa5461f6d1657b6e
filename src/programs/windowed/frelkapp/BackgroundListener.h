#pragma once

// What the background run tells the user-interface thread besides the display queue. The calls
// come on the background run's thread.
class BackgroundListener {
public:
    // An error report (a BackgroundMessage of type kError) waits in the task library's event
    // queue.
    virtual void ErrorReportQueued() = 0;
    // The background run has ended, after a stop request.
    virtual void BackgroundEnded() = 0;

protected:
    ~BackgroundListener() = default;
};
