#include "platform/tasking/CWinThread.h"

#include "platform/tasking/Thread.h"

namespace platform {

const RuntimeClass CWinThread::kRuntimeClass{"CWinThread", nullptr};

const RuntimeClass* CWinThread::GetRuntimeClass() const {
    return &kRuntimeClass;
}

std::unique_ptr<Thread> CWinThread::CreateThread() {
    auto thread = std::make_unique<Thread>();
    thread_id_ = thread->GetId();
    thread->Start([this] { RunThread(); });
    return thread;
}

void CWinThread::RunThread() {
    if (InitInstance()) {
        Run();
    }
    delete this;
}

}  // namespace platform
