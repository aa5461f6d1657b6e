#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// What the background run hands to the view.
struct DisplayMessage {
    enum Kind : int32_t {
        kLogLine = 0,          // a log line of the message type
        kRunEnded = 1,         // the run of an application has ended
        kLoadControlFile = 2,  // load the control file the text names
    };

    int32_t kind = kLogLine;
    int32_t messageType = 0;
    std::string text;
};

// The records on their way from the background run to the view, under one lock. A Post into
// an empty queue wakes the view, which then takes all records on its own thread at once; what
// comes meanwhile wakes it anew, so that the view stays live under a fast stream of lines.
class DisplayQueue {
public:
    // The records a view that does not take them can make the queue hold; beyond it the oldest
    // log lines give way (an end of run or a load request is never dropped).
    static constexpr size_t kMaxRecords = 100000;

    // Called on the posting thread, outside the lock.
    void SetWaker(std::function<void()> wakeView);
    void Post(int32_t kind, int32_t messageType, std::string text);
    // Every waiting record, oldest first; the queue is empty afterwards.
    std::deque<DisplayMessage> TakeAll();

private:
    void DropOldestLogLine();

    std::mutex mutex;
    std::deque<DisplayMessage> records;
    std::function<void()> waker;
};
