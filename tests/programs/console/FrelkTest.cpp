#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/ServiceManager.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"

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

// Starts the runner in the background with its output going to a file of the directory.
class BackgroundRun {
public:
    BackgroundRun(const TempDirectory& directory, const std::vector<std::string>& arguments)
        : outFile(directory.Path(".background-stdout")) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const int error =
            posix_spawn(&child, kRunner.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            throw std::runtime_error("cannot start " + kRunner);
        }
    }

    std::string Output() const { return ReadFileBytes(outFile); }

    // Polls until the output holds the text; false when it did not come in time.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    void Signal(int signal) const { kill(child, signal); }

    // The exit code; -1 when the program had not ended within the limit (it is killed then).
    int Wait(std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::string outFile;
    pid_t child = -1;
};

// A console interrupt or a termination request stops the running script; the run fails.
TEST_F(FrelkTest, InterruptEndsAnEndlessScriptWithExitCodeOne) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const BackgroundRun run(
            directory, {"Frelk", "-q", "LOG \"looping\"; WHILE TRUE; IF FALSE THEN STOP; WEND;"});
        ASSERT_TRUE(run.WaitForOutput("looping\n", 20s)) << run.Output();
        run.Signal(signal);
        EXPECT_EQ(run.Wait(10s), 1) << signal;
        EXPECT_EQ(run.Output(), "looping\nPROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n\n");
    }
}

TEST_F(FrelkTest, StatementsAndScriptsRunToTheirEnd) {
    directory.Write("hello.frk", "LOG \"from the file\";\n");
    const ProgramRun run = RunProgram(
        directory, kRunner, {"Frelk", "-q", "@" + directory.Path("hello.frk"), "LOG \"first\";"});
    EXPECT_EQ(run.out, "first\nfrom the file\n\n");
    EXPECT_EQ(run.exitCode, 0);
}

// The runner as the service "Frelk": the script's lines reach only the log file, and a stop of
// the service cancels the script.
class FrelkServiceTest : public testing::Test {
protected:
    void Install(const std::string& arguments) {
        platform::ServiceConfig config;
        config.service_name = "Frelk";
        config.image_path = "\"" + kRunner + "\" -B +" + log + " " + arguments;
        platform::ServiceManager::Create(config);
    }

    static uint32_t WaitForState(uint32_t state) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        uint32_t current = 0;
        while ((current = platform::ServiceManager::QueryStatus("Frelk").current_state) != state &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return current;
    }

    bool WaitForLog(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (ReadFileBytes(log).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    TemporaryRegistry registry;
    const std::string log = registry.Directory() + "/service.log";
};

TEST_F(FrelkServiceTest, ScriptRunsToItsEndAsAService) {
    Install("-q \"LOG \"\"as a service\"\";\"");
    platform::ServiceManager::Start("Frelk");
    EXPECT_EQ(WaitForState(platform::kServiceStopped), platform::kServiceStopped);
    EXPECT_EQ(platform::ServiceManager::QueryStatus("Frelk").win32_exit_code, 0u);
    EXPECT_EQ(ReadFileBytes(log), "as a service\n");
}

TEST_F(FrelkServiceTest, StoppingTheServiceCancelsTheScript) {
    Install("-q \"LOG \"\"looping\"\"; WHILE TRUE; IF FALSE THEN STOP; WEND;\"");
    platform::ServiceManager::Start("Frelk");
    ASSERT_TRUE(WaitForLog("looping\n")) << ReadFileBytes(log);
    platform::ServiceManager::Stop("Frelk");
    EXPECT_EQ(WaitForState(platform::kServiceStopped), platform::kServiceStopped);
    EXPECT_EQ(platform::ServiceManager::QueryStatus("Frelk").win32_exit_code, 1u);
    EXPECT_EQ(ReadFileBytes(log), "looping\nPROGRAM INTERRUPTED: Cancelled by user\n");
}

TEST_F(FrelkTest, ServiceFormOutsideTheServiceManagerFails) {
    const ProgramRun run = Run({"-b", "-a"});
    EXPECT_EQ(run.out, "Cannot start service Frelk\n");
    EXPECT_EQ(run.exitCode, 1);
}

}  // namespace
