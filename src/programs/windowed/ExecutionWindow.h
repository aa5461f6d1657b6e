#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "programs/windowed/ApplicationInfo.h"
#include "programs/windowed/EngineEvents.h"

class ScriptRunTarget;

// The hidden side of one run on the run's thread: receives the engine's events and hands the
// log lines to the script view, waiting until the view has handled each. With "NoLogView" only
// lines of message type 3 reach the view. WinHost requests are not answered.
class ExecutionWindow final : public EngineEvents {
public:
    ExecutionWindow(ScriptRunTarget& target, QObject& targetWindow, bool noLogView);

    void OnLogMessage(int32_t messageType, const std::string& logLine) override;
    void OnWinHost(const std::string& command, const std::string& valueText,
                   int32_t listLineCount) override;

    // Hands a message to the view on its thread and waits until the view has handled it, or
    // has gone, or StopWaitingForView was called. Messages reach the view in the order sent.
    void SendCommand(int32_t commandId, const QString& text);
    void SendApplicationInfo(const ApplicationInfo& info);

    // From any thread: from now on messages are handed over without waiting for the view, so
    // that a view that waits for the run (while it cancels it) cannot hold the run up.
    void StopWaitingForView();

private:
    // What the sending thread and the view share: how many messages the view has handled or
    // dropped, and whether to wait at all. It outlives the window while messages are queued.
    struct Handoff {
        std::mutex mutex;
        std::condition_variable changed;
        uint64_t handled = 0;
        bool waiting = true;
    };

    void Send(std::function<void()> handle);

    ScriptRunTarget& target;
    QPointer<QObject> targetWindow;
    bool noLogView;
    std::shared_ptr<Handoff> handoff = std::make_shared<Handoff>();
    uint64_t sent = 0;
};
