/*
 * Does the task's whole work inside InitInstance, whose false result then keeps the thread from
 * entering a message loop. RunTask is empty here, so a subclass must override it to get anything
 * done.
 */
#include "foundation/CMultiTaskingWorkTask.h"

#include "foundation/DebugTracer.h"

const platform::RuntimeClass CMultiTaskingWorkTask::kRuntimeClass{
    "CMultiTaskingWorkTask", &platform::CWinThread::kRuntimeClass};

CMultiTaskingWorkTask::~CMultiTaskingWorkTask() {
    FRELK_TRACE(DebugTracer::kTaskLibrary, "CMultiTaskingWorkTask",
                "~CMultiTaskingWorkTask() - Start %p", static_cast<void*>(this));
}

const platform::RuntimeClass* CMultiTaskingWorkTask::GetRuntimeClass() const {
    return &kRuntimeClass;
}

void CMultiTaskingWorkTask::RunTask() {}

bool CMultiTaskingWorkTask::InitInstance() {
    InternalRunTask();
    return false;
}
