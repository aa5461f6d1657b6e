/*
 * Runs the listening in a task of its own and turns its asynchronous outcome into blocking calls:
 * Start and Stop each wait for an event in the Status object that both sides share.
 */
#include "network/IpListener.h"

#include "foundation/MultiTaskingBase.h"
#include "network/IpListenerTask.h"
#include "platform/tasking/MessageLoop.h"
#include "platform/tasking/WaitObject.h"

IpListener::~IpListener() {
    Stop();
}

bool IpListener::Start(int port, Factory factory, void* factoryArgument, int32_t codingKey,
                       const char* bindAddress) {
    Stop();
    status = std::make_shared<Status>();
    auto* task = new IpListenerTask(status, port, factory, factoryArgument, codingKey, bindAddress,
                                    simpleMode, acceptGate);
    MultiTaskingBase::StartUserTask(task);
    taskThread = task->GetThreadId();
    status->started.WaitForState(platform::INFINITE);
    errorText = status->errorText;
    // A failed start leaves the task's loop running, so Stop is needed to end it.
    if (errorText.IsNotEmpty()) {
        Stop();
        return false;
    }
    return true;
}

void IpListener::Stop() {
    if (!status) {
        return;
    }
    // If the post fails, no loop is left to answer, so the wait is skipped.
    if (platform::MessageLoop::PostThreadMessage(taskThread, platform::WM_COMMAND,
                                                 IpListenerTask::kStopListening, 0)) {
        status->stopped.WaitForState(platform::INFINITE);
    }
    status.reset();
    taskThread = 0;
}
