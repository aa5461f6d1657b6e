/*
 * Runs a user task on a thread of the window class library. InitInstance and Run each wait on
 * startGate without a time limit, so the gate must let both waits through before InternalRunTask
 * starts the task's loop.
 */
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
    startGate.WaitForState(INFINITE);
    return true;
}

int CMultiTaskingUserTask::Run() {
    startGate.WaitForState(INFINITE);
    InternalRunTask();
    return GetResult();
}
