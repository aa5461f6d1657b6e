#pragma once

#include "foundation/MultiTaskingWorkTask.h"
#include "platform/tasking/CWinThread.h"
#include "platform/tasking/RuntimeClass.h"

// A work task on a thread object of the window class library. The thread runs the body and
// ends without a message loop; the thread object deletes itself then.
class CMultiTaskingWorkTask : public platform::CWinThread, public MultiTaskingWorkTask {
public:
    static const platform::RuntimeClass kRuntimeClass;

    CMultiTaskingWorkTask() = default;
    ~CMultiTaskingWorkTask() override;

    const platform::RuntimeClass* GetRuntimeClass() const override;
    // The thread object and the task part know the same thread.
    using MultiTaskingWorkTask::GetThreadId;
    // Does nothing unless a subclass gives the task a body.
    void RunTask() override;

protected:
    // Runs the work part and returns false, so that the thread ends when the body has returned.
    bool InitInstance() override;
};
