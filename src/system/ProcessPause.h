#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "language/FamilyState.h"

// The pauses of SLEEP. A request to stop the program ends the running pause and every later
// one at once.
class ProcessPause : public FamilyState {
public:
    void Sleep(std::chrono::milliseconds duration);
    void StopBackgroundWork() override;

private:
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool stopped = false;
};
