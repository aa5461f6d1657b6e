#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "engine/InterpreterCoreScript.h"
#include "platform/locks/NamedMutex.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

using Clock = std::chrono::steady_clock;

// Another process that holds a SER name until End (or its destruction).
class HoldingProcess {
public:
    explicit HoldingProcess(const std::string& normalisedName) {
        int input[2];
        int output[2];
        EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::string program = FRELK_SER_HOLDER;
        std::string name = normalisedName;
        char* argv[] = {program.data(), name.data(), nullptr};
        EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        toChild = input[1];
        // The holder says "held"; a holder that cannot take the name fails the test in time.
        pollfd said{output[0], POLLIN, 0};
        char held[5] = {};
        EXPECT_EQ(poll(&said, 1, 20000), 1);
        if (said.revents != 0) {
            EXPECT_EQ(read(output[0], held, sizeof held), 5);
        }
        close(output[0]);
    }
    ~HoldingProcess() { End(); }

    // Ends the process, which leaves the name free without releasing it.
    void End() {
        if (toChild >= 0) {
            close(toChild);
            toChild = -1;
            EXPECT_NO_THROW(WaitForChild(child, std::chrono::seconds(20)));
        }
    }

private:
    pid_t child = -1;
    int toChild = -1;
};

std::string UniqueName(const char* base) {
    return std::string(base) + "-" + std::to_string(getpid());
}

// Statements written on several lines run as the command line takes them: on one.
std::string OneLine(std::string statements) {
    std::replace(statements.begin(), statements.end(), '\n', ' ');
    return statements;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(SerStatements, NamesAreNormalisedAndListedAsGiven) {
    InterpreterCoreScript script;
    const std::string longName(300, 'q');
    const std::string statements = OneLine(R"(
        SER " ser\test " USE STATUS S1;
        SER "SER/TEST" USE STATUS S2;
        SER "other" USE;
        SER OWNED L1;
        SER "Ser/Test" FREE STATUS S3;
        SER "zz" FREE STATUS S4;
        SER " 	" USE STATUS S5;
        SER ")" + longName + R"(" USE STATUS S6;
        SER ")" + std::string(259, 'Q') + R"(" FREE STATUS S7;
        SER FREE;
        SER OWNED L2;
        SER "other" FREE STATUS S8;
    )");
    ASSERT_EQ(script.Run(statements.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "OK");
    EXPECT_EQ(script.Lines("S2"), "OWNED");
    EXPECT_EQ(script.Lines("L1"), " ser\\test |other");
    EXPECT_EQ(script.Lines("S3"), "OK");
    EXPECT_EQ(script.Lines("S4"), "SER name 'ZZ' not in use by program");
    EXPECT_EQ(script.Lines("S5"), "Name of serialization object is empty string");
    EXPECT_EQ(script.Lines("S6"), "OK");
    EXPECT_EQ(script.Lines("S7"), "OK");
    EXPECT_EQ(script.Lines("L2"), "");
    EXPECT_EQ(script.Lines("S8"), "SER name 'OTHER' not in use by program");
}

// Only a name longer than 260 characters is cut (to 259); one of exactly 260 stays whole.
TEST(SerStatements, NamesAreCutOnlyAbove260Characters) {
    InterpreterCoreScript script;
    const std::string whole(260, 'W');
    const std::string cut(261, 'C');
    const std::string statements = "SER \"" + whole + "\" USE STATUS S1;" + "SER \"" +
                                   whole.substr(0, 259) + "\" FREE STATUS S2;" + "SER \"" + whole +
                                   "\" FREE STATUS S3;" + "SER \"" + cut + "\" USE STATUS S4;" +
                                   "SER \"" + cut.substr(0, 259) + "\" FREE STATUS S5;";
    ASSERT_EQ(script.Run(statements.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "OK");
    EXPECT_EQ(script.Lines("S2"), "SER name '" + whole.substr(0, 259) + "' not in use by program");
    EXPECT_EQ(script.Lines("S3"), "OK");
    EXPECT_EQ(script.Lines("S4"), "OK");
    EXPECT_EQ(script.Lines("S5"), "OK");
}

TEST(SerStatements, AnotherProcessHoldingTheNameMakesUseWait) {
    const std::string name = UniqueName("CONTENDED");
    HoldingProcess holder(name);
    InterpreterCoreScript script;
    // A USE's time runs from just before it to just before the OWNED that follows it: the
    // grammar definition that each run makes, slow on a loaded machine, stays out.
    Clock::time_point useStarted;
    Clock::time_point useEnded;
    script.Before(ActionClassId::SerUseAction,
                  [&](ActionEnvironment&) { useStarted = Clock::now(); });
    script.Before(ActionClassId::SerOwnedAction,
                  [&](ActionEnvironment&) { useEnded = Clock::now(); });
    const std::string noWait = "SER \"" + name + "\" USE NOWAIT STATUS S1; SER OWNED L1;";
    ASSERT_EQ(script.Run(noWait.c_str()), 0) << script.message.GetText();
    const double noWaitSeconds = std::chrono::duration<double>(useEnded - useStarted).count();
    EXPECT_EQ(script.Lines("S1"), "TIMEOUT");

    const std::string wait = "SER \"" + name + "\" USE WAIT 1 STATUS S2; SER OWNED L2;";
    ASSERT_EQ(script.Run(wait.c_str()), 0) << script.message.GetText();
    const double waitSeconds = std::chrono::duration<double>(useEnded - useStarted).count();
    EXPECT_EQ(script.Lines("S2"), "TIMEOUT");
    EXPECT_EQ(script.Lines("L2"), "");
    EXPECT_GE(waitSeconds, 1.0);
    EXPECT_LT(noWaitSeconds, waitSeconds - 0.5);

    // A holder that ends without releasing leaves the name free.
    holder.End();
    ASSERT_EQ(script.Run(noWait.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "OK");
}

TEST(SerStatements, NamesHeldAtTheEndOfARunAreReleased) {
    const std::string name = UniqueName("RELEASED");
    {
        InterpreterCoreScript first;
        const std::string use = "SER \"" + name + "\" USE STATUS S1;";
        ASSERT_EQ(first.Run(use.c_str()), 0) << first.message.GetText();
        EXPECT_EQ(first.Lines("S1"), "OK");
    }
    // The holder can only start once the first run gave the name back.
    HoldingProcess holder(name);
    InterpreterCoreScript script;
    const std::string noWait = "SER \"" + name + "\" USE NOWAIT STATUS S1;";
    ASSERT_EQ(script.Run(noWait.c_str()), 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "TIMEOUT");
}

// Polls until this process has the file open: the script's SER USE opened the name's lock.
bool WaitUntilOpenedHere(const std::string& path, std::chrono::seconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            if (std::filesystem::read_symlink(entry.path(), error) == path) {
                return true;
            }
        }
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A USE without WAIT, or with WAIT 0, waits without a limit: only the stop ends it.
TEST(SerStatements, StoppingTheProgramEndsAWaitingUse) {
    const std::string name = UniqueName("STOPPED");
    HoldingProcess holder(name);
    for (const char* limit : {"", " WAIT 0"}) {
        SCOPED_TRACE(limit);
        InterpreterCoreScript script;
        const std::string wait = "SER \"" + name + "\" USE" + limit + " STATUS S1; R1 = \"after\";";
        int32_t result = 0;
        std::thread run([&] { result = script.Run(wait.c_str()); });
        // Once the USE has the name's lock file open, a stop can only end it through its wait.
        const bool useOpened =
            WaitUntilOpenedHere(platform::NamedMutex::LockFilePath(name), std::chrono::seconds(20));
        const Clock::time_point stop = Clock::now();
        script.Engine().CancelExecution();
        run.join();
        ASSERT_TRUE(useOpened);
        EXPECT_LT(SecondsSince(stop), 1.0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(script.Lines("S1"), "SER command failed");
        EXPECT_EQ(script.Lines("R1"), "");
    }
}

// A stop that comes as the USE begins, before the program has made its first name, ends the
// wait for a name another process holds.
// A lock directory that is no directory of this user fails the use; the name is not held.
TEST(SerStatements, AnUnusableLockDirectoryFailsTheUse) {
    TempDirectory runtime;
    runtime.Write("frelk-mutex", "");
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.Root().c_str(), 1);
    InterpreterCoreScript script;
    const int32_t result = script.Run("SER \"locked\" USE STATUS S1; SER OWNED L;");
    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    ASSERT_EQ(result, 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "Access is denied.");
    EXPECT_EQ(script.Lines("L"), "");
}

TEST(SerStatements, AStopJustBeforeTheFirstUseEndsItsWait) {
    const std::string name = UniqueName("STOPPEDFIRST");
    HoldingProcess holder(name);
    InterpreterCoreScript script;
    script.Before(ActionClassId::SerUseAction, [&script](ActionEnvironment&) {
        script.RunLanguage().StopProgram(1, "Cancelled by user");
    });
    const std::string wait = "SER \"" + name + "\" USE STATUS S1; R1 = \"after\";";
    std::promise<int32_t> result;
    std::thread run([&] { result.set_value(script.Run(wait.c_str())); });
    std::future<int32_t> ended = result.get_future();
    const bool endedInTime = ended.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // A lost stop leaves the USE waiting until the holder ends.
    holder.End();
    run.join();
    EXPECT_TRUE(endedInTime);
    EXPECT_EQ(ended.get(), 1);
    EXPECT_EQ(script.Lines("S1"), "SER command failed");
    EXPECT_EQ(script.Lines("R1"), "");
}

}  // namespace
