#pragma once

#include <cstdint>
#include <string>

// What a host does with the engine's events. They arrive on the thread that called Execute,
// while Execute runs.
class EngineEvents {
public:
    virtual ~EngineEvents() = default;

    // A finished output line and its message type (1 note, 2 success, 3 error, else plain).
    virtual void OnLogMessage(int32_t messageType, const std::string& logLine) = 0;
    // A request of the script to its host (WINHOST).
    virtual void OnWinHost(const std::string& command, const std::string& valueText,
                           int32_t listLineCount) = 0;
};
