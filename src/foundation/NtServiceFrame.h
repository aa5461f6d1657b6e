#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/services/ServiceDispatcher.h"
#include "platform/services/ServiceStatus.h"

// Runs one program body either as a service under the service manager or directly on the
// calling thread. A program derives its runner from the frame, overrides Main, the two report
// operations and the hooks it needs, and calls Start. One frame per process: the constructor
// records the object as the process's frame, which the manager's entries call.
class NtServiceFrame {
public:
    // How long a stop control waits for Main to return before it reports the stopped state
    // itself. Start then ends the process (exit code 0) instead of returning, as Main still
    // uses the program's objects.
    static constexpr std::chrono::milliseconds kDefaultStopTimeout{30000};
    // The wait hint of the stop-pending reports; the check point advances by one per hint
    // while Main is still running.
    static constexpr uint32_t kStopWaitHintMilliseconds = 1000;

    // serviceName is the program's fixed service name ("Frelk", "FrelkService", "FrelkSap").
    explicit NtServiceFrame(const char* serviceName = "Frelk",
                            std::chrono::milliseconds stopTimeout = kDefaultStopTimeout);
    virtual ~NtServiceFrame();
    NtServiceFrame(const NtServiceFrame&) = delete;
    NtServiceFrame& operator=(const NtServiceFrame&) = delete;

    // Calls BeginRun, runs the service (asService; the result is then 0) or Main on this
    // thread (the result is Main's), and calls EndRun unless the run already did. An
    // exception travels on to the caller after EndRun.
    //
    // As a service, Start blocks SIGTERM in this thread and the threads it starts (stop
    // requests arrive as that signal): call it before the program starts other threads.
    int32_t Start(bool asService);

    // The service's main function, run by the manager on a thread of its own.
    void ServiceMain();
    // Handles one control code, on the thread that called Start.
    void ControlHandler(uint32_t code);

protected:
    // In service mode, before the service is reported running; 0 means go on.
    virtual int32_t Initialize() { return 0; }
    // The body; its result is the run's exit code.
    virtual int32_t Main() { return 0; }
    // Information and error messages of the frame.
    virtual void WriteInfo(const char* /*text*/) {}
    virtual void WriteToLog(const char* /*text*/) {}
    // Once at the start of Start, and once at the end of the run, whichever way it ends. A
    // stop control calls EndRun while Main still runs: it is the place to make Main return.
    virtual void BeginRun() {}
    virtual void EndRun() {}

private:
    static void ServiceEntry();
    static void ControlEntry(uint32_t code);

    void RunAsService();
    void RunServiceMain();
    void Stop();
    // Sets the status (type 0x30, controls 3, service exit code 0) and reports it; returns
    // the error code of a failed report, else 0. Nothing is reported after the stopped state.
    int32_t Report(uint32_t state, uint32_t exitCode, uint32_t checkPoint, uint32_t waitHint);
    int32_t ReportLocked(uint32_t state, uint32_t exitCode, uint32_t checkPoint, uint32_t waitHint);
    // Reports running (error gets the report's error code) unless a stop has come, which
    // gives false; in one step, so that running never follows stop pending.
    bool ReportRunningUnlessStopping(int32_t& error);
    int32_t ReportUnchanged();
    int32_t SetStatusLocked();
    // Until ServiceMain has ended or reported stopped; false when the stop timeout ran out.
    bool WaitForServiceEnd();
    void EndRunOnce();
    void WriteToLogWithCode(const char* format, long code);

    platform::ServiceStatus status;
    platform::ServiceDispatcher::StatusHandle statusHandle = 0;
    std::atomic<bool> ended{false};

    const std::string serviceName;
    const std::chrono::milliseconds stopTimeout;
    // Guards the status and the run's progress below; ServiceMain and the control handler
    // run on different threads.
    std::mutex mutex;
    std::condition_variable progress;
    bool stopRequested = false;
    bool stoppedReported = false;
    bool serviceEnded = false;
};
