#pragma once

#include <cstdint>
#include <string>

#include "programs/windowed/EngineEvents.h"

class BackgroundThread;

// The engine's event sink on the background run's thread: log lines go to the display queue,
// and the WinHost requests "FRELKAPP_SET_CTL_FILE" and "FRELKAPP_GET_CTL_FILE" are answered.
class BackgroundWindow final : public EngineEvents {
public:
    explicit BackgroundWindow(BackgroundThread& owner) : owner(owner) {}

    void OnLogMessage(int32_t messageType, const std::string& logLine) override;
    void OnWinHost(const std::string& command, const std::string& valueText,
                   int32_t listLineCount) override;

private:
    BackgroundThread& owner;
};
