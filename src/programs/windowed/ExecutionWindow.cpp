#include "programs/windowed/ExecutionWindow.h"

#include <QMetaObject>
#include <algorithm>

#include "programs/windowed/ScriptRunTarget.h"

namespace {

// Counts a message as handled when the last copy of its call goes: after the view has run it,
// or when Qt drops it with a view that is gone.
template <class Handoff>
class HandledNotice {
public:
    HandledNotice(std::shared_ptr<Handoff> handoff, uint64_t number)
        : handoff(std::move(handoff)), number(number) {}
    ~HandledNotice() {
        std::lock_guard lock(handoff->mutex);
        handoff->handled = std::max(handoff->handled, number);
        handoff->changed.notify_all();
    }
    HandledNotice(const HandledNotice&) = delete;
    HandledNotice& operator=(const HandledNotice&) = delete;

private:
    std::shared_ptr<Handoff> handoff;
    uint64_t number;
};

}  // namespace

ExecutionWindow::ExecutionWindow(ScriptRunTarget& target, QObject& targetWindow, bool noLogView)
    : target(target), targetWindow(&targetWindow), noLogView(noLogView) {}

void ExecutionWindow::OnLogMessage(int32_t messageType, const std::string& logLine) {
    const int32_t commandId = ScriptRunTarget::CommandOfMessageType(messageType);
    if (noLogView && commandId != ScriptRunTarget::kErrorLine) {
        return;
    }
    SendCommand(commandId, QString::fromStdString(logLine));
}

void ExecutionWindow::OnWinHost(const std::string&, const std::string&, int32_t) {}

void ExecutionWindow::SendCommand(int32_t commandId, const QString& text) {
    ScriptRunTarget* view = &target;
    Send([view, commandId, text] { view->OnRunCommand(commandId, text); });
}

void ExecutionWindow::SendApplicationInfo(const ApplicationInfo& info) {
    ScriptRunTarget* view = &target;
    Send([view, info] { view->OnApplicationInfo(info); });
}

void ExecutionWindow::Send(std::function<void()> handle) {
    QObject* window = targetWindow.data();
    if (!window) {
        return;
    }
    const uint64_t number = ++sent;
    auto notice = std::make_shared<HandledNotice<Handoff>>(handoff, number);
    QMetaObject::invokeMethod(
        window, [handle = std::move(handle), notice = std::move(notice)] { handle(); },
        Qt::QueuedConnection);
    std::unique_lock lock(handoff->mutex);
    handoff->changed.wait(lock, [&] { return handoff->handled >= number || !handoff->waiting; });
}

void ExecutionWindow::StopWaitingForView() {
    std::lock_guard lock(handoff->mutex);
    handoff->waiting = false;
    handoff->changed.notify_all();
}
