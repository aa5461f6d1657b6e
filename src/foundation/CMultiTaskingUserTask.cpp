#include "foundation/CMultiTaskingUserTask.h"

#include "foundation/DebugTracer.h"

using platform::INFINITE;

const platform::RuntimeClass CMultiTaskingUserTask::kRuntimeClass{
    "CMultiTaskingUserTask", &platform::CWinThread::kRuntimeClass};

CMultiTaskingUserTask::~CMultiTaskingUserTask() {
    FRELK_TRACE(DebugTracer::kTaskLibrary, "CMultiTaskingUserTask",
                "~CMultiTaskingUserTask() - Start %p", static_cast<void*>(this));
}

const platform::RuntimeClass* CMultiTaskingUserTask::GetRuntimeClass() const {
    return &kRuntimeClass;
}

bool CMultiTaskingUserTask::InitInstance() {
    start_gate.WaitForState(INFINITE);
    return true;
}

int CMultiTaskingUserTask::Run() {
    start_gate.WaitForState(INFINITE);
    InternalRunTask();
    return GetResult();
}
