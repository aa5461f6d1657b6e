#pragma once

#include "foundation/MultiTaskingEvent.h"
#include "foundation/MultiTaskingUserTask.h"
#include "platform/tasking/CWinThread.h"
#include "platform/tasking/RuntimeClass.h"

// A user task on a thread object of the window class library. Its thread waits until the
// registry has finished starting it, then runs the user task's loop; the thread object deletes
// itself when the loop has ended.
class CMultiTaskingUserTask : public platform::CWinThread, public MultiTaskingUserTask {
public:
    static const platform::RuntimeClass kRuntimeClass;

    CMultiTaskingUserTask() = default;
    ~CMultiTaskingUserTask() override;

    const platform::RuntimeClass* GetRuntimeClass() const override;
    // The thread object and the task part know the same thread.
    using MultiTaskingUserTask::GetThreadId;

protected:
    bool InitInstance() override;
    // Runs the message loop; returns the task's result.
    int Run() override;

private:
    friend class MultiTaskingBase;

    // Set by the registry once the task part knows its thread.
    MultiTaskingEvent startGate;
};
