#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/MultiTaskingBase.h"
#include "programs/windowed/OutputView.h"
#include "programs/windowed/ScriptRunTarget.h"
#include "programs/windowed/ScriptRunTask.h"

// A log view as the script view uses it: each line of a run in its command's colour, and every
// message recorded as "id text". Runs a script on a task and waits (up to 20 s) for its end.
class RunRecorder final : public OutputView, public ScriptRunTarget {
public:
    void OnRunCommand(int32_t commandId, const QString& text) override {
        messages.push_back(std::to_string(commandId) + " " + text.toStdString());
        if (commandId == kRunEnded) {
            running = false;
            return;
        }
        AddText(text.toStdString(), ColourOfCommand(commandId));
        NewLine();
        if (onLine) {
            onLine(*this);
        }
    }
    void OnApplicationInfo(const ApplicationInfo& info) override {
        messages.push_back("info " + info.name);
    }

    // Starts the run; its task until the run has ended.
    ScriptRunTask* Start(const std::string& commandLine, bool noLogView = false) {
        running = true;
        task = static_cast<ScriptRunTask*>(MultiTaskingBase::StartWorkTask(
            std::make_unique<ScriptRunTask>(*this, *this, commandLine, noLogView).release()));
        return task;
    }

    // Handles the run's messages until it has ended; false when it has not ended in time, and
    // then the run is cancelled, so that it does not outlive the test (the limit leaves room
    // for a loaded machine).
    bool WaitForEnd() {
        const bool ended = HandleMessagesUntilEnd(60000);
        if (!ended && task != nullptr) {
            task->Cancel();
            HandleMessagesUntilEnd(20000);
        }
        if (running) {
            return false;
        }
        MultiTaskingBase::RemoveWorkTask(task);
        task = nullptr;
        return ended;
    }

    // Handles the run's messages until it has ended or the milliseconds have passed.
    bool HandleMessagesUntilEnd(int milliseconds) {
        QTimer limit;
        limit.setSingleShot(true);
        limit.start(milliseconds);
        while (running && limit.isActive()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return !running;
    }

    std::vector<std::string> Run(const std::string& commandLine, bool noLogView = false) {
        Start(commandLine, noLogView);
        EXPECT_TRUE(WaitForEnd()) << commandLine;
        return std::exchange(messages, {});
    }

    std::vector<std::string> messages;
    // Called after each line has been added to the view.
    std::function<void(RunRecorder&)> onLine;
    ScriptRunTask* task = nullptr;
    bool running = false;
};
