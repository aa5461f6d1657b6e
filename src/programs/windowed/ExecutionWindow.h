#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "programs/windowed/ApplicationInfo.h"
#include "programs/windowed/EngineEvents.h"

class ScriptRunTarget;

// The hidden side of one run on the run's thread: receives the engine's events and hands the
// log lines to the script view in batches, so that the script does not wait for the view line
// by line. With "NoLogView" only lines of message type 3 reach the view. WinHost requests are
// not answered.
class ExecutionWindow final : public EngineEvents {
public:
    // The lines the view may have to take before a script that logs waits for it.
    static constexpr size_t kMostQueued = 8192;

    ExecutionWindow(ScriptRunTarget& target, QObject& targetWindow, bool noLogView);

    // Queues the line for the view; waits only while kMostQueued messages wait for the view.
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

    // A message of the run to the view: a command with its text, or the application texts.
    // The text keeps the engine's bytes (a short line without an allocation); the view's thread
    // makes the QString, so that the run's thread allocates nothing the view's thread frees.
    struct Message {
        int32_t commandId = 0;
        std::string text;
        std::unique_ptr<ApplicationInfo> info;  // the application texts, with no command
    };

    // What the sending thread and the view share: the messages the view has yet to take, how
    // many it has handled or dropped, and whether to wait at all. It outlives the window while
    // a call to the view is queued.
    struct Handoff {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Message> queued;
        // The buffer of the batch taken before, emptied, which queues the batch after next: the
        // view's thread hands it back rather than freeing it, so that no batch allocates anew.
        std::vector<Message> spare;
        uint64_t handled = 0;
        bool takePosted = false;  // a call that takes the queued messages is on its way
        bool waiting = true;
        bool viewGone = false;
    };

private:
    // Queues the message, waking the view when no call to take it is on its way; its number.
    uint64_t Queue(Message message);
    void WaitUntilHandled(uint64_t number);

    ScriptRunTarget& target;
    QPointer<QObject> targetWindow;
    bool noLogView;
    std::shared_ptr<Handoff> handoff = std::make_shared<Handoff>();
    uint64_t sent = 0;
};
