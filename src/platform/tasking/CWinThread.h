#pragma once

#include "platform/tasking/Message.h"
#include "platform/tasking/RuntimeClass.h"

namespace platform {

class Thread;

// The thread object of the window class library. Its thread runs InitInstance and, when that
// returns true, Run; then the thread deletes the object. Objects are therefore made with new,
// and belong to their thread once it has started.
class CWinThread {
public:
    static const RuntimeClass kRuntimeClass;

    CWinThread() = default;
    virtual ~CWinThread() = default;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    virtual const RuntimeClass* GetRuntimeClass() const;

    // Runs the object on the given thread, which is made but not started; whoever holds the
    // thread joins it. The object may be gone as soon as this returns. Throws std::system_error
    // when the thread cannot be started; the object then stays the caller's.
    void CreateThread(Thread& thread);
    // Id of the object's thread, 0 before CreateThread.
    ThreadId GetThreadId() const { return threadId; }

protected:
    virtual bool InitInstance() = 0;
    // The thread's work after a successful InitInstance: by default the message loop, which
    // dispatches every message to its window until WM_QUIT and returns WM_QUIT's exit code.
    // The result is the thread's exit code.
    virtual int Run();

private:
    void RunThread();

    ThreadId threadId = 0;
};

}  // namespace platform
