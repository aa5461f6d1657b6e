#pragma once

#include <memory>

#include "platform/tasking/Message.h"
#include "platform/tasking/RuntimeClass.h"

namespace platform {

class Thread;

// The thread object of the window class library. CreateThread starts a thread that runs
// InitInstance and, when that returns true, Run; then the thread deletes the object. Objects
// are therefore made with new, and belong to their thread once it has started.
class CWinThread {
public:
    static const RuntimeClass kRuntimeClass;

    CWinThread() = default;
    virtual ~CWinThread() = default;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    virtual const RuntimeClass* GetRuntimeClass() const;

    // Starts the thread. The returned handle joins it; the object itself may already be gone
    // when CreateThread returns. Throws std::system_error when no thread can be created, and
    // the object then stays the caller's.
    std::unique_ptr<Thread> CreateThread();
    // Id of the thread, 0 before CreateThread.
    ThreadId GetThreadId() const { return thread_id_; }

protected:
    virtual bool InitInstance() = 0;
    // Returns the thread's exit code.
    virtual int Run() = 0;

private:
    void RunThread();

    ThreadId thread_id_ = 0;
};

}  // namespace platform
