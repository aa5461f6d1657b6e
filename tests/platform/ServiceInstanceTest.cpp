#include "platform/services/ServiceInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A child that runs sleep with exactly the environment given; the constructor returns once the
// program runs, so its environment is the one given.
class SleeperWith {
public:
    explicit SleeperWith(std::vector<std::string> environment) : texts(std::move(environment)) {
        std::vector<char*> pointers;
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
        int execDone[2];
        if (pipe2(execDone, O_CLOEXEC) != 0) {
            return;
        }
        child = fork();
        if (child == 0) {
            execle("/bin/sleep", "sleep", "290", nullptr, pointers.data());
            _exit(127);
        }
        close(execDone[1]);
        char byte;
        // Ends when the exec has closed the child's end.
        while (read(execDone[0], &byte, 1) > 0) {
        }
        close(execDone[0]);
    }
    ~SleeperWith() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    SleeperWith(const SleeperWith&) = delete;
    SleeperWith& operator=(const SleeperWith&) = delete;

    pid_t Pid() const { return child; }

private:
    std::vector<std::string> texts;
    pid_t child = -1;
};

// Only the whole variable with the start's own token marks a process of the service, wherever it
// stands in an environment of any length.
TEST(ServiceInstanceTest, AProcessCarriesTheMarkOnlyAsTheWholeVariable) {
    const std::string token = NewServiceInstanceToken();
    const std::string variable = std::string(kServiceInstanceVariable) + "=";
    const std::string mark = variable + token;
    // Beyond what one read of the environment takes.
    const std::string longValue(9000, 'x');
    const struct {
        const char* what;
        std::vector<std::string> environment;
        bool carries;
    } cases[] = {
        {"the mark alone", {mark}, true},
        {"the mark after a long variable", {"A=1", "LONG=" + longValue, mark, "B=2"}, true},
        {"a longer value", {mark + "0"}, false},
        {"a longer name", {"X" + mark}, false},
        {"the token as another variable's value", {"OTHER=" + token, token}, false},
        {"another start's mark", {variable + NewServiceInstanceToken()}, false},
        {"no environment", {}, false},
    };
    for (const auto& test : cases) {
        const SleeperWith process(test.environment);
        ASSERT_GT(process.Pid(), 0);
        EXPECT_EQ(CarriesServiceInstance(process.Pid(), token), test.carries) << test.what;
    }
    const SleeperWith unmarked({variable});
    EXPECT_FALSE(CarriesServiceInstance(unmarked.Pid(), ""));
    EXPECT_FALSE(CarriesServiceInstance(unmarked.Pid(), "not a token"));
}

// True once the child has ended (and is reaped); waits 10 s at most.
bool Ends(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A process of the service that is between the halves of an exec, where the system shows no
// environment for it, is ended all the same: here a shell in a session of its own that does
// nothing but exec itself, caught there about one look in seven.
TEST(ServiceInstanceTest, EndsAProcessCaughtInTheMiddleOfAnExec) {
    for (int attempt = 0; attempt < 30; ++attempt) {
        const std::string token = NewServiceInstanceToken();
        std::string mark = std::string(kServiceInstanceVariable) + "=" + token;
        std::string loop = "LOOP=exec /bin/sh -c \"$LOOP\"";
        char* const environment[] = {mark.data(), loop.data(), nullptr};
        int execDone[2];
        ASSERT_EQ(pipe2(execDone, O_CLOEXEC), 0);
        const pid_t shell = fork();
        if (shell == 0) {
            setsid();
            execle("/bin/sh", "sh", "-c", "exec /bin/sh -c \"$LOOP\"", nullptr, environment);
            _exit(127);
        }
        // The shell has made its first exec, and so carries the mark, when this read ends.
        close(execDone[1]);
        char byte;
        while (read(execDone[0], &byte, 1) > 0) {
        }
        close(execDone[0]);

        KillServiceInstanceProcesses(token);
        if (!Ends(shell)) {
            ADD_FAILURE() << "the shell still runs (attempt " << attempt << ")";
            kill(shell, SIGKILL);
            waitpid(shell, nullptr, 0);
        }
    }
}

}  // namespace
}  // namespace platform
