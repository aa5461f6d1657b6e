/*
 * Carries a run's messages from its own thread to the script view's thread. Queue appends a
 * message under the handoff's mutex and posts a QueueTaker if none is pending; the taker empties
 * the queue in one go and counts each message handled. Message numbers and that count rise
 * together, which is how a sender knows its message is done. One condition variable serves both
 * waits, for room in the queue and for a message to be handled.
 */
#include "programs/windowed/ExecutionWindow.h"

#include <QMetaObject>
#include <utility>

#include "programs/windowed/ScriptRunTarget.h"

namespace {

using Handoff = ExecutionWindow::Handoff;
using Message = ExecutionWindow::Message;

// The call that takes the queued messages on the view's thread and hands them to the view in
// order. When Qt drops it unrun, its receiver has gone: the messages are dropped and every
// wait for the view ends.
class QueueTaker {
public:
    QueueTaker(std::shared_ptr<Handoff> handoff, ScriptRunTarget& view, QObject* window)
        : handoff(std::move(handoff)), view(view), window(window) {}
    ~QueueTaker() {
        if (!ran) {
            MarkViewGone();
        }
    }
    QueueTaker(const QueueTaker&) = delete;
    QueueTaker& operator=(const QueueTaker&) = delete;

    void Run() {
        ran = true;
        std::vector<Message> batch;
        {
            std::lock_guard lock(handoff->mutex);
            // The full queue moves to the batch and the spare buffer takes its place. Clearing
            // takePosted under the same lock makes the next message post a new taker, so none is
            // left behind.
            batch.swap(handoff->queued);
            handoff->queued.swap(handoff->spare);
            handoff->takePosted = false;
            handoff->changed.notify_all();
        }
        for (Message& message : batch) {
            // Checked before each message, since handling the one before may have destroyed the
            // window, and the view must not be touched after that.
            if (!window) {
                MarkViewGone();
                return;
            }
            if (message.info) {
                view.OnApplicationInfo(*message.info);
            } else {
                view.OnRunCommand(message.commandId, QString::fromStdString(message.text));
            }
            // The lock is taken only to count, not while the view works, so the run can go on
            // queuing meanwhile.
            std::lock_guard lock(handoff->mutex);
            ++handoff->handled;
            handoff->changed.notify_all();
        }
        batch.clear();
        std::lock_guard lock(handoff->mutex);
        handoff->spare.swap(batch);
    }

private:
    void MarkViewGone() {
        std::lock_guard lock(handoff->mutex);
        handoff->viewGone = true;
        handoff->queued.clear();
        handoff->changed.notify_all();
    }

    std::shared_ptr<Handoff> handoff;
    ScriptRunTarget& view;
    QPointer<QObject> window;
    bool ran = false;
};

}  // namespace

ExecutionWindow::ExecutionWindow(ScriptRunTarget& target, QObject& targetWindow, bool noLogView)
    : target(target), targetWindow(&targetWindow), noLogView(noLogView) {}

void ExecutionWindow::OnLogMessage(int32_t messageType, const std::string& logLine) {
    const int32_t commandId = ScriptRunTarget::CommandOfMessageType(messageType);
    if (noLogView && commandId != ScriptRunTarget::kErrorLine) {
        return;
    }
    Queue(Message{commandId, logLine, nullptr});
}

void ExecutionWindow::OnWinHost(const std::string&, const std::string&, int32_t) {}

void ExecutionWindow::SendCommand(int32_t commandId, const QString& text) {
    WaitUntilHandled(Queue(Message{commandId, text.toStdString(), nullptr}));
}

void ExecutionWindow::SendApplicationInfo(const ApplicationInfo& info) {
    WaitUntilHandled(Queue(Message{0, std::string(), std::make_unique<ApplicationInfo>(info)}));
}

uint64_t ExecutionWindow::Queue(Message message) {
    QObject* window = targetWindow.data();
    uint64_t number = 0;
    {
        std::unique_lock lock(handoff->mutex);
        // Once waiting is off the limit no longer holds, and the queue may grow past kMostQueued.
        handoff->changed.wait(lock, [&] {
            return handoff->queued.size() < kMostQueued || !handoff->waiting || handoff->viewGone;
        });
        if (handoff->viewGone || window == nullptr) {
            // Number 0 means not queued; WaitUntilHandled returns at once for it, as handled is
            // never below 0.
            return number;
        }
        handoff->queued.push_back(std::move(message));
        number = ++sent;
        // Three lines queued before the view gets to run post one taker: the first posts it, the
        // others return here, and one Run raises handled by 3.
        if (handoff->takePosted) {
            return number;
        }
        handoff->takePosted = true;
    }
    // Shared because Qt may copy the callable: the taker's destructor must run once, when the last
    // copy goes. Posting happens outside the lock, which that destructor may need.
    auto taker = std::make_shared<QueueTaker>(handoff, target, window);
    QMetaObject::invokeMethod(
        window, [taker = std::move(taker)] { taker->Run(); }, Qt::QueuedConnection);
    return number;
}

void ExecutionWindow::WaitUntilHandled(uint64_t number) {
    std::unique_lock lock(handoff->mutex);
    handoff->changed.wait(
        lock, [&] { return handoff->handled >= number || !handoff->waiting || handoff->viewGone; });
}

void ExecutionWindow::StopWaitingForView() {
    std::lock_guard lock(handoff->mutex);
    handoff->waiting = false;
    handoff->changed.notify_all();
}
