#include "platform/services/ServiceInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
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

}  // namespace
}  // namespace platform
