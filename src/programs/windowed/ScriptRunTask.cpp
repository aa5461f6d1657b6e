/*
 * Runs one command line through an engine control on the task's thread and reports to the view
 * through an ExecutionWindow. Run sets up the window, RunEngine the control; both are stored and
 * taken away under controlMutex because Cancel uses them from the user-interface thread. A
 * standard exception becomes one error line, and kRunEnded follows as the last message.
 */
#include "programs/windowed/ScriptRunTask.h"

#include <exception>
#include <stdexcept>

#include "programs/windowed/CFrelk.h"
#include "programs/windowed/ExecutionWindow.h"
#include "programs/windowed/ScriptRunTarget.h"

namespace {

constexpr char kCannotCreateEngine[] = "Cannot create Frelk COM object";

}  // namespace

ScriptRunTask::ScriptRunTask(ScriptRunTarget& target, QObject& targetWindow,
                             std::string commandLine, bool noLogView)
    : target(target),
      targetWindow(targetWindow),
      commandLine(std::move(commandLine)),
      noLogView(noLogView) {}

ScriptRunTask::~ScriptRunTask() = default;

void ScriptRunTask::Run() {
    {
        std::lock_guard lock(controlMutex);
        window = std::make_unique<ExecutionWindow>(target, targetWindow, noLogView);
    }
    try {
        RunEngine();
    } catch (const std::exception& error) {
        // The cut counts bytes: a text of 3000 bytes keeps its first 2048.
        const std::string text = std::string(error.what()).substr(0, kMaxFailureText);
        window->SendCommand(ScriptRunTarget::kErrorLine, QString::fromStdString(text));
    }
    // The window moves out under the lock, so a later Cancel finds null. The last message is sent
    // after the lock is released, so that a wait for the view cannot hold up a Cancel call from
    // it.
    std::unique_ptr<ExecutionWindow> finished;
    {
        std::lock_guard lock(controlMutex);
        control.reset();
        finished = std::move(window);
    }
    finished->SendCommand(ScriptRunTarget::kRunEnded, QString());
}

// The window and the control are only replaced on this thread, so reading them here needs no
// lock.
void ScriptRunTask::RunEngine() {
    {
        std::lock_guard lock(controlMutex);
        control = std::make_unique<CFrelk>();
    }
    if (!control->Create(*window)) {
        throw std::runtime_error(std::string(kCannotCreateEngine) + ": " +
                                 control->GetCreationError());
    }
    // False means the run was cancelled before it began; no application texts are sent then, and
    // Run goes on to kRunEnded.
    if (!executionCancel.Execute([this] { control->Execute(commandLine); })) {
        return;
    }
    const ApplicationInfo info{
        control->GetApplicationName(),      control->GetApplicationVersion(),
        control->GetApplicationCopyright(), control->GetApplicationAuthor(),
        control->GetApplicationEmail(),     control->GetApplicationCompiled()};
    window->SendApplicationInfo(info);
}

void ScriptRunTask::Cancel() {
    std::lock_guard lock(controlMutex);
    if (window) {
        window->StopWaitingForView();
    }
    try {
        // Delivered only while Execute runs, so the control exists then.
        executionCancel.Cancel([this] { control->CancelExecution(); });
    } catch (const std::exception&) {
        // The run ends by itself; a control that cannot be cancelled has nothing to stop.
    }
}
