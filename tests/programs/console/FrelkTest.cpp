#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

const std::string kRunner = FRELK_PROGRAM;

// Each run finds the engine beside the runner, through a registry of its own.
class FrelkTest : public testing::Test {
protected:
    void SetUp() override { setenv("FRELK_REGISTRY", directory.Path("registry").c_str(), 1); }
    void TearDown() override { unsetenv("FRELK_REGISTRY"); }

    ProgramRun Run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "Frelk");
        return RunProgram(directory, kRunner, arguments);
    }

    TempDirectory directory;
};

TEST_F(FrelkTest, WithoutArgumentsTheUsageIsShownAndTheExitCodeIsZero) {
    const ProgramRun run = Run({});
    EXPECT_THAT(run.out, StartsWith("Frelk Version: 4.4, Compiled: "));
    EXPECT_THAT(run.out, HasSubstr("\nCall the program like this:\n   Frelk -h -w "));
    EXPECT_THAT(run.out,
                testing::ContainsRegex("\nEnd of Frelk execution at [-0-9]+ [:0-9]+\n\n$"));
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(FrelkTest, AnIllegalOptionFailsWithExitCodeOne) {
    const ProgramRun run = Run({"-y"});
    EXPECT_THAT(run.out,
                StartsWith("Error: illegal options specified: Illegal option starting with: -y\n"
                           "Call the program like this:\n"));
    EXPECT_THAT(run.out, testing::Not(HasSubstr("End of Frelk execution")));
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(FrelkTest, AnEngineThatCannotBeCreatedFailsWithExitCodeOne) {
    const std::string lonely = directory.Path("Frelk");
    std::filesystem::copy_file(kRunner, lonely);
    const ProgramRun run = RunProgram(directory, lonely, {"Frelk", "-a"});
    EXPECT_THAT(run.out, StartsWith("ERROR: Cannot open the FrelkDll.dll ActiveX component - "));
    EXPECT_THAT(run.out, EndsWith("\n\n"));
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(FrelkTest, ServiceFormOutsideTheServiceManagerFails) {
    const ProgramRun run = Run({"-b", "-a"});
    EXPECT_EQ(run.out, "Cannot start service Frelk\n");
    EXPECT_EQ(run.exitCode, 1);
}

}  // namespace
