/*
 * Runs service bodies through the dispatcher inside the test process and checks the outcome in the
 * status that the service manager stores. The fixture installs a service in a temporary registry
 * and names it in an environment variable, without which the dispatcher refuses to run. A body
 * registers its control handler first, because SetStatus needs the handle this returns. The
 * process sends itself SIGTERM to request a stop, and the handler records it in globals that a
 * test must reset before counting.
 */
#include "platform/services/ServiceDispatcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/SystemError.h"
#include "platform/services/ServiceManager.h"
#include "support/SystemErrorOf.h"
#include "support/TemporaryRegistry.h"

namespace platform {
namespace {

// Runs the dispatcher in this process as the installed service "InProcess".
class ServiceDispatcherTest : public testing::Test {
protected:
    // The image path only completes the configuration: these tests call Run directly and never
    // start the program.
    void SetUp() override {
        ServiceConfig config;
        config.serviceName = "InProcess";
        config.imagePath = "/bin/false";
        ServiceManager::Create(config);
        setenv("FRELK_SERVICE_NAME", "InProcess", 1);
    }
    void TearDown() override { unsetenv("FRELK_SERVICE_NAME"); }

    static ServiceStatus Status(uint32_t state, uint32_t exitCode = 0) {
        ServiceStatus status;
        status.serviceType = 0x30;
        status.currentState = state;
        status.controlsAccepted = 3;
        status.win32ExitCode = exitCode;
        return status;
    }

    // Constructed before SetUp and destroyed after TearDown, so the service is created in this
    // registry.
    TemporaryRegistry registry;
};

// Atomic because the handler and the polling service body run on different threads.
std::atomic<int> stopControls{0};
std::atomic<std::thread::id> controlThread;

void CountStops(uint32_t control) {
    if (control == kServiceControlStop) {
        // Stored before the count rises, so whoever sees a nonzero count also finds the thread id
        // set.
        controlThread = std::this_thread::get_id();
        ++stopControls;
    }
}

TEST_F(ServiceDispatcherTest, RefusesOutsideTheManager) {
    unsetenv("FRELK_SERVICE_NAME");
    bool ran = false;
    EXPECT_EQ(ErrorOf([&] { ServiceDispatcher::Run([&] { ran = true; }); }),
              kErrorFailedServiceControllerConnect);
    EXPECT_FALSE(ran);
    EXPECT_EQ(ErrorOf([] { ServiceDispatcher::RegisterControlHandler(CountStops); }),
              kErrorServiceNotInExe);
    EXPECT_EQ(ErrorOf([] { ServiceDispatcher::SetStatus(1, ServiceStatus{}); }),
              kErrorInvalidHandle);
}

TEST_F(ServiceDispatcherTest, TurnsTerminationIntoAStopControlOnTheCallingThread) {
    stopControls = 0;
    ServiceStatus seenWhileRunning;
    ServiceDispatcher::Run([&] {
        const auto handle = ServiceDispatcher::RegisterControlHandler(CountStops);
        // With one handle registered, handle + 1 is one that was not given out, so the status must
        // be refused.
        EXPECT_EQ(ErrorOf([&] { ServiceDispatcher::SetStatus(handle + 1, Status(4)); }),
                  kErrorInvalidHandle);
        ServiceDispatcher::SetStatus(handle, Status(kServiceRunning));
        seenWhileRunning = ServiceManager::QueryStatus("InProcess");
        // By default SIGTERM would end the test process, so getting past this line already needs
        // the dispatcher to have taken the signal over.
        kill(getpid(), SIGTERM);
        while (stopControls == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ServiceDispatcher::SetStatus(handle, Status(kServiceStopped, 42));
    });
    EXPECT_EQ(seenWhileRunning.currentState, kServiceRunning);
    EXPECT_EQ(stopControls, 1);
    // This is the thread that called Run, so equality shows the handler did not run on the service
    // body's thread.
    EXPECT_EQ(controlThread.load(), std::this_thread::get_id());
    const ServiceStatus finalStatus = ServiceManager::QueryStatus("InProcess");
    EXPECT_EQ(finalStatus.currentState, kServiceStopped);
    EXPECT_EQ(finalStatus.win32ExitCode, 42u);
}

TEST_F(ServiceDispatcherTest, HoldsAnEarlyStopUntilAHandlerIsRegistered) {
    stopControls = 0;
    ServiceDispatcher::Run([] {
        kill(getpid(), SIGTERM);
        // Gives the signal time to arrive while no handler exists; the count must stay 0, and the
        // stop must be kept rather than dropped, or the loop below would not end.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(stopControls, 0);
        const auto handle = ServiceDispatcher::RegisterControlHandler(CountStops);
        while (stopControls == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ServiceDispatcher::SetStatus(handle, Status(kServiceStopped));
    });
    EXPECT_EQ(stopControls, 1);
}

TEST_F(ServiceDispatcherTest, ReportsAServiceThatEndsWithoutStoppingAndPassesOnItsException) {
    EXPECT_THROW(ServiceDispatcher::Run([] {
                     // The last reported state is running, so the stopped state and the aborted
                     // code checked below must come from the dispatcher.
                     ServiceDispatcher::SetStatus(
                         ServiceDispatcher::RegisterControlHandler(CountStops),
                         Status(kServiceRunning));
                     throw std::logic_error("service failed");
                 }),
                 std::logic_error);
    const ServiceStatus status = ServiceManager::QueryStatus("InProcess");
    EXPECT_EQ(status.currentState, kServiceStopped);
    EXPECT_EQ(status.win32ExitCode, static_cast<uint32_t>(kErrorProcessAborted));
    // The connection is closed again: the next run may register anew.
    ServiceDispatcher::Run([] {
        ServiceDispatcher::SetStatus(ServiceDispatcher::RegisterControlHandler(CountStops),
                                     Status(kServiceStopped));
    });
    // Zero replaces the aborted code of the first run, which shows that the second run's report
    // was stored.
    EXPECT_EQ(ServiceManager::QueryStatus("InProcess").win32ExitCode, 0u);
}

// A service that reports stopped and ends its work a moment later: the run returns as soon as
// the service's thread has ended, not after the grace time the thread would get at most.
TEST_F(ServiceDispatcherTest, ReturnsWhenTheServiceThreadEndsAfterItReportedStopped) {
    static std::atomic<bool> ended{false};
    // The static is initialized only once per process, so a repeated run of the test needs this
    // reset.
    ended = false;
    const auto began = std::chrono::steady_clock::now();
    ServiceDispatcher::Run([] {
        ServiceDispatcher::SetStatus(ServiceDispatcher::RegisterControlHandler(CountStops),
                                     Status(kServiceStopped));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ended = true;
    });
    // Fails if Run returns on the stopped report without waiting for the remaining 200 ms of work;
    // the time limit below fails if it waits out the whole grace time.
    EXPECT_TRUE(ended);
    EXPECT_LT(std::chrono::steady_clock::now() - began,
              std::chrono::milliseconds(ServiceDispatcher::kServiceThreadGraceMilliseconds / 2));
}

}  // namespace
}  // namespace platform
