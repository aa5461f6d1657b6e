/*
 * Runs a thread object through its life: start, InitInstance, message loop and deletion by its own
 * thread.
 */
#include "platform/tasking/CWinThread.h"

#include "platform/tasking/MessageLoop.h"
#include "platform/tasking/Thread.h"

namespace platform {

const RuntimeClass CWinThread::kRuntimeClass{"CWinThread", nullptr};

const RuntimeClass* CWinThread::GetRuntimeClass() const {
    return &kRuntimeClass;
}

void CWinThread::CreateThread(Thread& thread) {
    // Stored before Start, because the new thread may have deleted the object by the time Start
    // returns.
    threadId = thread.GetId();
    thread.Start([this] { RunThread(); });
}

int CWinThread::Run() {
    MessageLoop& loop = MessageLoop::Current();
    Message message;
    while (loop.GetMessage(message) > 0) {
        loop.DispatchMessage(message);
    }
    return static_cast<int>(message.wParam);
}

void CWinThread::RunThread() {
    if (InitInstance()) {
        Run();
    }
    delete this;
}

}  // namespace platform
