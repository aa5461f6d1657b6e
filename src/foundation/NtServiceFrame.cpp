/*
 * Runs one program body and, in service mode, keeps a status that ServiceMain and the control
 * handler share. Start leads either straight to Main or through the dispatcher to ServiceMain,
 * which calls Initialize, reports running, calls Main and reports stopped. A stop control
 * meanwhile reports stop pending, ends the run through EndRun and waits for ServiceMain to finish.
 * The mutex guards the status and the progress flags, while the atomic ended flag limits EndRun to
 * one call per Start.
 */
#include "foundation/NtServiceFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/SystemError.h"

namespace {

constexpr uint32_t kServiceType = 0x30;
constexpr uint32_t kControlsAccepted = 3;
// What an interrogation answers between the start of ServiceMain and the first report.
constexpr uint32_t kStartWaitHint = 1;

// The dispatcher's callbacks are static and get no object, so they find the frame here; with null
// they do nothing.
std::atomic<NtServiceFrame*> currentFrame{nullptr};

}  // namespace

NtServiceFrame::NtServiceFrame(const char* serviceName, std::chrono::milliseconds stopTimeout)
    : serviceName(serviceName), stopTimeout(stopTimeout) {
    currentFrame = this;
}

NtServiceFrame::~NtServiceFrame() {
    NtServiceFrame* self = this;
    // Clears the pointer only while it still names this object; a frame constructed later has
    // replaced it and stays recorded.
    currentFrame.compare_exchange_strong(self, nullptr);
}

void NtServiceFrame::ServiceEntry() {
    if (NtServiceFrame* frame = currentFrame) {
        frame->ServiceMain();
    }
}

void NtServiceFrame::ControlEntry(uint32_t code) {
    if (NtServiceFrame* frame = currentFrame) {
        frame->ControlHandler(code);
    }
}

int32_t NtServiceFrame::Start(bool asService) {
    // Lets EndRunOnce work again, so that a further Start gets its own EndRun.
    ended = false;
    BeginRun();
    int32_t result = 0;
    try {
        if (asService) {
            RunAsService();
        } else {
            result = Main();
        }
    } catch (...) {
        EndRunOnce();
        throw;
    }
    EndRunOnce();
    return result;
}

void NtServiceFrame::RunAsService() {
    {
        // Flags left from an earlier run would do harm here: stoppedReported suppresses reports,
        // and either it or serviceEnded ends the stop wait at once.
        std::lock_guard lock(mutex);
        statusHandle = 0;
        stopRequested = false;
        stoppedReported = false;
        serviceEnded = false;
    }
    try {
        platform::ServiceDispatcher::Run(&ServiceEntry);
    } catch (const platform::ServiceConnectError&) {
        WriteToLog(("Cannot start service " + serviceName).c_str());
        return;
    }
    bool serviceHasEnded = false;
    {
        std::lock_guard lock(mutex);
        serviceHasEnded = serviceEnded;
    }
    if (!serviceHasEnded) {
        // Main ignored the stop past the stop timeout and still uses the program's objects,
        // which returning would destroy under it: the process ends here instead.
        EndRunOnce();
        // _Exit runs no destructors of static objects, which Main may still be using, and need not
        // flush the C streams; hence the flush before it.
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

void NtServiceFrame::ServiceMain() {
    // Tells a waiting stop control that ServiceMain is over, however it ends.
    struct EndNotice {
        NtServiceFrame& frame;
        ~EndNotice() {
            {
                // The flag changes under the lock, so a waiter that has just tested it cannot miss
                // the notification that follows.
                std::lock_guard lock(frame.mutex);
                frame.serviceEnded = true;
            }
            frame.progress.notify_all();
        }
    } notice{*this};
    try {
        RunServiceMain();
    } catch (...) {
        EndRunOnce();
        throw;
    }
}

void NtServiceFrame::RunServiceMain() {
    {
        std::lock_guard lock(mutex);
        // Filled in before the control handler is registered, because an interrogation may come
        // from then on and sends this object as it stands.
        status = platform::ServiceStatus{
            kServiceType,  platform::kServiceStartPending, kControlsAccepted, 0, 0, 0,
            kStartWaitHint};
    }
    try {
        const auto handle = platform::ServiceDispatcher::RegisterControlHandler(&ControlEntry);
        std::lock_guard lock(mutex);
        statusHandle = handle;
    } catch (const platform::SystemError&) {
        WriteToLog("Service error: Cannot allocate service handle");
        return;
    }
    // A nonzero result skips Main and becomes the exit code of the stopped report: 5 from
    // Initialize is reported as 5. A stop during a successful Initialize leaves 0.
    int32_t result = Initialize();
    int32_t error = 0;
    // A stop that came during Initialize has already ended the run: Main is not started.
    if (result == 0 && ReportRunningUnlessStopping(error)) {
        if (error != 0) {
            WriteToLogWithCode("Service error: Cannot issue SetServiceStatus: %ld", error);
            return;
        }
        result = Main();
    }
    // When the handler has already reported stopped after its timeout, this sends nothing and
    // returns 0.
    if (const int32_t error =
            Report(platform::kServiceStopped, static_cast<uint32_t>(result), 0, 0)) {
        WriteToLogWithCode("Service error: Cannot issue SetServiceStatus: %ld", error);
        return;
    }
    EndRunOnce();
}

void NtServiceFrame::ControlHandler(uint32_t code) {
    try {
        switch (code) {
            case platform::kServiceControlStop:
                // Stop makes its own reports, so it bypasses the resending of the current status
                // that the other codes end with.
                Stop();
                return;
            case platform::kServiceControlInterrogate:
                break;
            default:
                WriteToLogWithCode("Service Unrecognized opcode: %ld", static_cast<long>(code));
                break;
        }
        if (const int32_t error = ReportUnchanged()) {
            WriteToLogWithCode("Service SetServiceStatus error: %ld", error);
        }
    } catch (...) {
        EndRunOnce();
        throw;
    }
}

// The stopped state is reported by ServiceMain once Main has returned; only when Main does
// not return within the stop timeout does the handler report it, so that the program ends.
void NtServiceFrame::Stop() {
    int32_t error = 0;
    {
        std::lock_guard lock(mutex);
        stopRequested = true;
        error = ReportLocked(platform::kServiceStopPending, 0, 0, kStopWaitHintMilliseconds);
    }
    if (error != 0) {
        WriteToLogWithCode("Service SetServiceStatus error: %ld", error);
        return;
    }
    // Must come before the wait, since EndRun is what prompts Main to return, and after the mutex
    // is released, so that ServiceMain can still report while EndRun works.
    EndRunOnce();
    WriteInfo("Stop service command received");
    if (!WaitForServiceEnd()) {
        if (const int32_t error = Report(platform::kServiceStopped, 0, 0, 0)) {
            WriteToLogWithCode("Service error: Cannot issue SetServiceStatus: %ld", error);
        }
    }
}

// Waits in slices of at most kStopWaitHintMilliseconds, the last one cut at the deadline. With a
// stop timeout of 2500 ms the slices end at about 1000, 2000 and 2500 ms: the first two send check
// points 1 and 2, the third returns false.
bool NtServiceFrame::WaitForServiceEnd() {
    const auto deadline = std::chrono::steady_clock::now() + stopTimeout;
    std::unique_lock lock(mutex);
    uint32_t checkPoint = 0;
    for (;;) {
        const bool finished = progress.wait_until(
            lock,
            std::min(deadline, std::chrono::steady_clock::now() +
                                   std::chrono::milliseconds(kStopWaitHintMilliseconds)),
            [this] { return serviceEnded || stoppedReported; });
        if (finished) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Still stopping: tell the manager that it is progressing.
        status.checkPoint = ++checkPoint;
        // Only the check point has changed; the state is still the stop pending set by Stop. An
        // error is ignored here, and the next slice reports again.
        SetStatusLocked();
    }
}

bool NtServiceFrame::ReportRunningUnlessStopping(int32_t& error) {
    std::lock_guard lock(mutex);
    if (stopRequested) {
        return false;
    }
    error = ReportLocked(platform::kServiceRunning, 0, 0, 0);
    return true;
}

int32_t NtServiceFrame::Report(uint32_t state, uint32_t exitCode, uint32_t checkPoint,
                               uint32_t waitHint) {
    std::lock_guard lock(mutex);
    return ReportLocked(state, exitCode, checkPoint, waitHint);
}

// The caller holds the mutex. It is not recursive, so code that already has it must call this
// method and not Report.
int32_t NtServiceFrame::ReportLocked(uint32_t state, uint32_t exitCode, uint32_t checkPoint,
                                     uint32_t waitHint) {
    // Stopped is final: later reports are dropped and count as successful.
    if (stoppedReported) {
        return 0;
    }
    status = platform::ServiceStatus{kServiceType, state,   kControlsAccepted, exitCode, 0,
                                     checkPoint,   waitHint};
    return SetStatusLocked();
}

int32_t NtServiceFrame::ReportUnchanged() {
    std::lock_guard lock(mutex);
    if (stoppedReported) {
        return 0;
    }
    return SetStatusLocked();
}

int32_t NtServiceFrame::SetStatusLocked() {
    try {
        platform::ServiceDispatcher::SetStatus(statusHandle, status);
    } catch (const platform::SystemError& error) {
        return error.Code();
    }
    // Reached only when the report succeeded, so a failed stopped report neither blocks a later
    // one nor wakes the stop wait.
    if (status.currentState == platform::kServiceStopped) {
        stoppedReported = true;
        progress.notify_all();
    }
    return 0;
}

void NtServiceFrame::EndRunOnce() {
    // ServiceMain, the control handler and Start may arrive here on different threads; the
    // exchange lets just one of them through. The others return at once, without waiting for
    // EndRun to finish.
    if (!ended.exchange(true)) {
        EndRun();
    }
}

// The format must contain exactly one conversion, for a long. Messages over 95 characters are cut.
void NtServiceFrame::WriteToLogWithCode(const char* format, long code) {
    char message[96];
    std::snprintf(message, sizeof message, format, code);
    WriteToLog(message);
}
