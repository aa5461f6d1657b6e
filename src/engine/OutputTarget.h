#pragma once

#include <atomic>

#include "foundation/ExternalFileConsole.h"

class EngineApp;

// The output stream of one engine run. Every finished line goes to standard output in console
// I/O mode, to the log file when one is named and, while events are on, to the host as a
// LogMessage event with the line's message type; the type then returns to plain.
class OutputTarget : public ExternalFileConsole {
public:
    explicit OutputTarget(EngineApp& application);
    ~OutputTarget() override;

    // May be switched off from another thread (a cancel) while lines are written.
    void SetFireEvents(bool on) { fireEvents.store(on, std::memory_order_relaxed); }
    bool GetFireEvents() const { return fireEvents.load(std::memory_order_relaxed); }

protected:
    void OutputLine(const char* line) override;

private:
    EngineApp& application;
    std::atomic<bool> fireEvents{true};
};
