#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "platform/services/ServiceManager.h"
#include "support/TemporaryRegistry.h"
#include "system/NtServiceControl.h"

namespace {

// Waits (20 s at most) until the service has stopped.
bool WaitUntilStopped(const std::string& serviceName) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::ServiceManager::QueryStatus(serviceName).currentState !=
           platform::kServiceStopped) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// START of a service that runs and ends at once says OK every time, whatever its result, also
// when no look of the start found it running; one that stops before it runs failed to start.
TEST(NtServiceControlTest, AServiceThatRanHasStartedHoweverSoonItEnded) {
    constexpr int kRounds = 10;
    TemporaryRegistry registry;
    const struct {
        const char* mode;
        const char* error;
    } cases[] = {{"ends", ""}, {"fails", ""}, {"refuses", "Service failed to start"}};
    for (const auto& test : cases) {
        const std::string name = std::string("Brief_") + test.mode;
        const std::string command = std::string("\"" FRELK_TEST_SERVICE "\" \"") +
                                    registry.Directory() + "/" + name + ".log\" " + test.mode;
        TextString error;
        ASSERT_TRUE(NtServiceControl::CreateNtService(command.c_str(), name.c_str(), name.c_str(),
                                                      "", "", "", false, error))
            << error.GetText();
        for (int round = 0; round < kRounds; ++round) {
            error.Clear();
            EXPECT_EQ(NtServiceControl::StartNtService(name.c_str(), error), *test.error == 0)
                << test.mode << " round " << round;
            EXPECT_STREQ(error.GetText(), test.error) << test.mode << " round " << round;
            ASSERT_TRUE(WaitUntilStopped(name)) << test.mode;
        }
    }
}

// START of a service whose program ends with an error before it connects (it cannot serve, or
// refuses its options) says at once that the service failed to start, and leaves it stopped.
TEST(NtServiceStatements, AProgramThatEndsWithAnErrorBeforeItConnectsFailedToStart) {
    TemporaryRegistry registry;
    for (const char* command : {"/bin/false", "/bin/sh -c \"\"exit 3\"\""}) {
        InterpreterCoreScript script;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(script.Evaluate(std::string("NTSERVICE DEFINE \"Failing\" COMMAND \"") + command +
                                      "\" STATUS D; NTSERVICE START \"Failing\" STATUS S; "
                                      "NTSERVICE REMOVE \"Failing\" STATUS R; S = D & \"|\" & S "
                                      "& \"|\" & R;",
                                  "S"),
                  "OK|Service failed to start|OK")
            << command;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << command;
    }
}

// Runs that define services without a name at the same time define every one: a generated name
// that another run takes first is passed over for the next free one.
TEST(NtServiceStatements, RunsThatDefineServicesAtOnceDefineThemAll) {
    constexpr int kRuns = 3;
    constexpr int kServicesEach = 30;
    TemporaryRegistry registry;
    std::vector<std::string> failures(kRuns);
    std::vector<std::thread> runs;
    for (int run = 0; run < kRuns; ++run) {
        runs.emplace_back([&, run] {
            InterpreterCoreScript script;
            const std::string statements = "F = \"\"; FOR I = 1 TO " +
                                           std::to_string(kServicesEach) +
                                           "; NTSERVICE DEFINE \"Run " + std::to_string(run) +
                                           " \" & I COMMAND \"/bin/true\" STATUS S; IF S <> \"OK\" "
                                           "THEN F = F & S & \"|\"; NEXT;";
            failures[run] = script.Evaluate(statements, "F");
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }
    for (const std::string& failed : failures) {
        EXPECT_EQ(failed, "");
    }
    EXPECT_EQ(platform::ServiceManager::List().size(), size_t{kRuns * kServicesEach});
}

}  // namespace
