/*
 * Runs a service frame in three settings and checks which hooks it calls, in what order, and what
 * the service manager shows meanwhile. The first tests call Start directly on a frame that appends
 * each hook to a list, outside the manager. The in-process tests do the same after registering a
 * service for the test process, so each entry also carries the state seen at that moment. The
 * process tests install a separate program, control it through the manager, and read its log file,
 * because the frame then lives in another process.
 */
#include "foundation/NtServiceFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/ProcessStartTime.h"
#include "platform/services/ServiceManager.h"
#include "platform/services/ServiceStatusFile.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"

namespace {

using platform::ServiceManager;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

// A state outside the four listed is shown by number, such as "state 7", so a failed comparison
// still tells what the manager reported.
std::string StateName(uint32_t state) {
    switch (state) {
        case platform::kServiceStopped:
            return "stopped";
        case platform::kServiceStartPending:
            return "start pending";
        case platform::kServiceStopPending:
            return "stop pending";
        case platform::kServiceRunning:
            return "running";
        default:
            return "state " + std::to_string(state);
    }
}

// A frame that records its hooks and messages; in service mode also the state the manager
// shows at each hook. The body is given by the test.
class RecordingFrame : public NtServiceFrame {
public:
    // The name appears in the "Cannot start service" message; the in-process tests keep this
    // default although their service is registered as "InProcess".
    explicit RecordingFrame(const char* serviceName = "Frelk") : NtServiceFrame(serviceName) {}

    std::function<int32_t()> initialize = [] { return 0; };
    std::function<int32_t()> body = [] { return 0; };
    // Record reads this pointer without taking the lock, so it has to be set before Start.
    const char* service = nullptr;  // set for runs under the manager

    // Returns a copy made under the lock, because a stop control can still be recording while a
    // test looks at the list.
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    // The text must match a whole entry, including the state suffix in service mode. There is no
    // time limit: an event that never arrives hangs the test.
    void WaitForEvent(const std::string& event) {
        for (;;) {
            {
                std::lock_guard lock(mutex);
                for (const std::string& seen : events) {
                    if (seen == event) {
                        return;
                    }
                }
            }
            // The lock is released before sleeping; otherwise Record could never add the awaited
            // entry.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

protected:
    int32_t Initialize() override {
        Record("Initialize");
        return initialize();
    }
    int32_t Main() override {
        Record("Main");
        return body();
    }
    void WriteInfo(const char* text) override { Record(std::string("info: ") + text); }
    void WriteToLog(const char* text) override { Record(std::string("log: ") + text); }
    void BeginRun() override { Record("BeginRun"); }
    void EndRun() override { Record("EndRun"); }

private:
    void Record(const std::string& event) {
        std::string entry = event;
        // The state is queried at the moment of the hook and before the lock is taken, so the
        // manager call does not block readers of the list.
        if (service != nullptr) {
            entry += " (" + StateName(ServiceManager::QueryStatus(service).currentState) + ")";
        }
        std::lock_guard lock(mutex);
        events.push_back(entry);
    }

    std::mutex mutex;
    std::vector<std::string> events;
};

// With false, Start calls Main on the caller's own thread and returns its result. Initialize does
// not appear in the events, so this path skips it.
TEST(NtServiceFrameTest, RunsMainOnTheCallingThread) {
    RecordingFrame frame;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id bodyThread;
    frame.body = [&] {
        bodyThread = std::this_thread::get_id();
        return 17;
    };
    EXPECT_EQ(frame.Start(false), 17);
    EXPECT_EQ(bodyThread, caller);
    EXPECT_THAT(frame.Events(), ElementsAre("BeginRun", "Main", "EndRun"));

    // EndRun must still be called when Main throws, and the exception must still reach the caller
    // of Start.
    RecordingFrame failing;
    failing.body = []() -> int32_t { throw std::runtime_error("body failed"); };
    EXPECT_THROW(failing.Start(false), std::runtime_error);
    EXPECT_THAT(failing.Events(), ElementsAre("BeginRun", "Main", "EndRun"));
}

TEST(NtServiceFrameTest, CannotStartAsServiceOutsideTheManager) {
    // The in-process fixture sets this variable to make a service start possible, so it must be
    // absent here, whatever the environment held. Start then returns 0 without calling Initialize
    // or Main, and the log message is the sign of the failure.
    unsetenv("FRELK_SERVICE_NAME");
    RecordingFrame frame;
    EXPECT_EQ(frame.Start(true), 0);
    EXPECT_THAT(frame.Events(),
                ElementsAre("BeginRun", "log: Cannot start service Frelk", "EndRun"));
    RecordingFrame gateway("FrelkSap");
    gateway.Start(true);
    EXPECT_THAT(gateway.Events(),
                ElementsAre("BeginRun", "log: Cannot start service FrelkSap", "EndRun"));
}

// Runs frames as the installed service "InProcess" inside the test process.
class NtServiceFrameInProcessTest : public testing::Test {
protected:
    // The same name is used for the configuration, the environment variable and the frame's state
    // queries, and all three must agree. The image path is never launched, since these tests call
    // Start on the frame themselves.
    void SetUp() override {
        platform::ServiceConfig config;
        config.serviceName = "InProcess";
        config.imagePath = "/bin/false";
        ServiceManager::Create(config);
        setenv("FRELK_SERVICE_NAME", "InProcess", 1);
        frame.service = "InProcess";
    }
    // The environment belongs to the whole test process, so the variable would otherwise carry
    // over into later tests.
    void TearDown() override { unsetenv("FRELK_SERVICE_NAME"); }

    platform::ServiceStatus Status() { return ServiceManager::QueryStatus("InProcess"); }

    TemporaryRegistry registry;
    RecordingFrame frame;
};

TEST_F(NtServiceFrameInProcessTest, StopDuringMainEndsTheRunBeforeReportingStopped) {
    std::atomic<bool> mainReturned{false};
    frame.body = [&] {
        // SIGTERM acts as the stop control. Main then waits until EndRun has been recorded, which
        // proves that EndRun ran while Main was still busy.
        kill(getpid(), SIGTERM);
        frame.WaitForEvent("EndRun (stop pending)");
        // Still inside Main: the manager must not see the service stopped yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(Status().currentState, platform::kServiceStopPending);
        // Set as the last step of Main, so the check after Start shows that Start did not return
        // ahead of it.
        mainReturned = true;
        return 0;
    };
    EXPECT_EQ(frame.Start(true), 0);
    EXPECT_TRUE(mainReturned);
    EXPECT_THAT(frame.Events(), ElementsAre("BeginRun (stopped)", "Initialize (start pending)",
                                            "Main (running)", "EndRun (stop pending)",
                                            "info: Stop service command received (stop pending)"));
    EXPECT_EQ(Status().currentState, platform::kServiceStopped);
    EXPECT_EQ(Status().win32ExitCode, 0u);
}

// The code 5 from Initialize ends up as the service's exit code, while Start itself returns 0.
// EndRun already sees "stopped", so the failure is reported before the run is closed.
TEST_F(NtServiceFrameInProcessTest, FailedInitializeSkipsMain) {
    frame.initialize = [] { return 5; };
    EXPECT_EQ(frame.Start(true), 0);
    EXPECT_THAT(frame.Events(), ElementsAre("BeginRun (stopped)", "Initialize (start pending)",
                                            "EndRun (stopped)"));
    EXPECT_EQ(Status().win32ExitCode, 5u);
}

TEST_F(NtServiceFrameInProcessTest, UnknownControlsAreLoggedAndAnswerTheStatus) {
    frame.body = [&] {
        // The handler is called directly from Main. Control 2 leaves a log entry, the interrogate
        // control leaves none, and neither disturbs the run: Main's 7 still becomes the exit code.
        frame.ControlHandler(2);
        frame.ControlHandler(platform::kServiceControlInterrogate);
        return 7;
    };
    frame.Start(true);
    EXPECT_THAT(frame.Events(),
                ElementsAre("BeginRun (stopped)", "Initialize (start pending)", "Main (running)",
                            "log: Service Unrecognized opcode: 2 (running)", "EndRun (stopped)"));
    EXPECT_EQ(Status().win32ExitCode, 7u);
}

// Here EndRun still sees "running", unlike after a normal return, where the state is already
// "stopped". The stopped state follows EndRun, and is in place once the caller has the exception.
TEST_F(NtServiceFrameInProcessTest, ExceptionFromMainEndsTheRunAndReachesTheCaller) {
    frame.body = []() -> int32_t { throw std::runtime_error("body failed"); };
    EXPECT_THROW(frame.Start(true), std::runtime_error);
    EXPECT_THAT(frame.Events(), ElementsAre("BeginRun (stopped)", "Initialize (start pending)",
                                            "Main (running)", "EndRun (running)"));
    EXPECT_EQ(Status().currentState, platform::kServiceStopped);
}

// The test service program, installed and driven through the service manager.
class NtServiceFrameProcessTest : public testing::Test {
protected:
    void Install(const std::string& name, const std::string& mode = "") {
        platform::ServiceConfig config;
        config.serviceName = name;
        config.displayName = name + " display";
        // Program and log path are quoted so that spaces do not split them; the mode follows as a
        // bare last argument. FRELK_TEST_SERVICE must be a string literal, since it is joined to
        // its neighbours at compile time.
        config.imagePath = "\"" FRELK_TEST_SERVICE "\" \"" + log + "\" " + mode;
        ServiceManager::Create(config);
    }

    // Returns the last state seen instead of success or failure, so that after a timeout the
    // caller's comparison prints the actual state. The state is tested before the deadline, so at
    // least one query is made.
    static uint32_t WaitForState(const std::string& name, uint32_t state) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        uint32_t current = 0;
        while ((current = ServiceManager::QueryStatus(name).currentState) != state &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return current;
    }

    std::vector<std::string> LogLines() const { return ReadFileLines(log); }

    TemporaryRegistry registry;
    // Initialised from registry, which must therefore stay declared above it.
    const std::string log = registry.Directory() + "/service.log";
};

TEST_F(NtServiceFrameProcessTest, StartsStopsAndNoticesAKilledService) {
    Install("FrelkTestService");
    ServiceManager::Start("FrelkTestService");
    EXPECT_EQ(WaitForState("FrelkTestService", platform::kServiceRunning),
              platform::kServiceRunning);
    ServiceManager::Stop("FrelkTestService");
    EXPECT_EQ(WaitForState("FrelkTestService", platform::kServiceStopped),
              platform::kServiceStopped);
    EXPECT_EQ(ServiceManager::QueryStatus("FrelkTestService").win32ExitCode, 0u);
    // Main may return while the stop control is still writing its message.
    const std::vector<std::string> lines = LogLines();
    // Fatal on purpose: the ranges below step three entries past the beginning and need that many
    // lines.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 3),
                ElementsAre("BeginRun", "Main", "EndRun"));
    EXPECT_THAT(std::vector(lines.begin() + 3, lines.end()),
                UnorderedElementsAre("info: Stop service command received", "Main returns"));

    ServiceManager::Start("FrelkTestService");
    EXPECT_EQ(WaitForState("FrelkTestService", platform::kServiceRunning),
              platform::kServiceRunning);
    const auto record = platform::ServiceStatusFile("FrelkTestService").Read();
    ASSERT_TRUE(record.has_value());
    // SIGKILL cannot be caught, so the process gets no chance to report its own end; the stopped
    // state has to be found out without its help.
    kill(record->pid, SIGKILL);
    EXPECT_EQ(WaitForState("FrelkTestService", platform::kServiceStopped),
              platform::kServiceStopped);
}

// A service whose Main returns at once has started, whatever its result; one whose
// initialisation fails has not. The service's reports record that, so the outcome holds after
// the service has gone.
TEST_F(NtServiceFrameProcessTest, AServiceThatRanHasStartedHoweverSoonItEnded) {
    using Outcome = ServiceManager::StartOutcome;
    // "fails" and "refuses" both exit with 5 but differ in outcome, so the exit code alone cannot
    // tell whether a service had started.
    const struct {
        const char* mode;
        Outcome outcome;
        uint32_t exitCode;
    } cases[] = {
        {"ends", Outcome::kStarted, 0},
        {"fails", Outcome::kStarted, 5},
        {"refuses", Outcome::kFailed, 5},
    };
    for (const auto& test : cases) {
        const std::string name = std::string("Brief_") + test.mode;
        Install(name, test.mode);
        ServiceManager::Start(name);
        // The outcome is queried after the service has stopped, which is the point of the test: it
        // must not depend on a living process.
        ASSERT_EQ(WaitForState(name, platform::kServiceStopped), platform::kServiceStopped);
        EXPECT_EQ(ServiceManager::QueryStartOutcome(name), test.outcome) << test.mode;
        EXPECT_EQ(ServiceManager::QueryStatus(name).win32ExitCode, test.exitCode) << test.mode;
    }
}

TEST_F(NtServiceFrameProcessTest, ReportsStoppedWhenMainIgnoresTheStop) {
    Install("Stubborn", "stubborn");
    ServiceManager::Start("Stubborn");
    EXPECT_EQ(WaitForState("Stubborn", platform::kServiceRunning), platform::kServiceRunning);
    const auto stopSent = std::chrono::steady_clock::now();
    // Stop returns while the service is still stopping. The stopped state must follow within ten
    // seconds of the request, although Main does not return.
    EXPECT_EQ(ServiceManager::Stop("Stubborn").currentState, platform::kServiceStopPending);
    EXPECT_EQ(WaitForState("Stubborn", platform::kServiceStopped), platform::kServiceStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - stopSent, std::chrono::seconds(10));
    const pid_t pid = platform::ServiceStatusFile("Stubborn").Read()->pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The stopped state may be visible before the process is gone, so its disappearance is awaited
    // separately; a pid without a start time counts as ended.
    while (platform::ProcessStartTime(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(platform::ProcessStartTime(pid), std::nullopt) << "the process still runs";
    // There is no "Main returns" line, in contrast to the obedient service above.
    EXPECT_THAT(LogLines(),
                ElementsAre("BeginRun", "Main", "EndRun", "info: Stop service command received"));
}

}  // namespace
