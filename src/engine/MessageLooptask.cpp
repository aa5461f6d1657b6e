/*
 * Runs the messages of the loop's thread: ticks and posted commands go to the owner, which handles
 * them on this same thread, and an exception that escapes the loop is traced and reported through
 * LoopFailed instead of leaving the thread.
 */
#include "engine/MessageLooptask.h"

#include <exception>

#include "engine/PostProcessing.h"
#include "foundation/DebugTracer.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr const char* kTraceClass = "MessageLooptask";

}  // namespace

void MessageLooptask::RunTask() {
    try {
        Loop();
    } catch (const std::exception& error) {
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "RunTask() - exception %s", error.what());
        owner.LoopFailed();
    } catch (...) {
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "RunTask() - exception");
        owner.LoopFailed();
    }
}

void MessageLooptask::Loop() {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    owner.LoopStarted();
    platform::Message message;
    // The stop request is looked at only between messages, so a task that waits in GetMessage
    // needs one more message to notice it.
    while (!IsStopRequested() && loop.GetMessage(message) > 0) {
        if (message.window != 0) {
            loop.DispatchMessage(message);
        } else if (message.message == platform::WM_TIMER) {
            owner.TimerProc();
        } else if (message.message == platform::WM_COMMAND) {
            FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "RunTask() - command %ld",
                        static_cast<long>(message.wParam));
            owner.HandleLoopCommand(message.wParam);
        }
    }
}
