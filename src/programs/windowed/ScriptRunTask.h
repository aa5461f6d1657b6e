#pragma once

#include <QObject>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/ExecutionCancel.h"
#include "foundation/MultiTaskingWorkTask.h"

class CFrelk;
class ExecutionWindow;
class ScriptRunTarget;

// One run of one script in the windowed host: on a thread of its own, the task creates the
// engine control, runs the command line and hands the log lines, a failure and the end of the
// run to the script view (see ScriptRunTarget). Started with MultiTaskingBase::StartWorkTask,
// it belongs to its thread, which deletes it after the run: the view must not use it once it
// has received kRunEnded.
class ScriptRunTask final : public MultiTaskingWorkTask {
public:
    // `targetWindow` is the view's object, which decides the thread the messages are handled on.
    ScriptRunTask(ScriptRunTarget& target, QObject& targetWindow, std::string commandLine,
                  bool noLogView = false);
    ~ScriptRunTask() override;

    void RunTask() override { Run(); }
    void Run();
    // From the user-interface thread: stops the script, or skips it when it has not begun. The
    // run stops waiting for the view to handle its messages first, so the view is never held up
    // by a run waiting for it.
    void Cancel();

    // The longest failure text the view is given, in bytes.
    static constexpr size_t kMaxFailureText = 2048;

private:
    void RunEngine();

    ScriptRunTarget& target;
    QObject& targetWindow;
    std::string commandLine;
    bool noLogView;
    // Guards the window and the control against their deletion while Cancel uses them.
    std::mutex controlMutex;
    std::unique_ptr<ExecutionWindow> window;
    std::unique_ptr<CFrelk> control;
    ExecutionCancel executionCancel;
};
