// A stop that comes after the executor's last look at it, just as a waiting statement begins,
// must still end the wait: whether the statement's family state begins there or was made before
// the stop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "InterpreterCoreScript.h"

namespace {

using namespace std::chrono_literals;

// Far below every wait a lost stop leaves running (SLEEP 600, a timer an hour ahead, a minute
// for a reply), far above what a stop that is seen takes.
constexpr auto kEndLimit = 30s;

// A loopback port that takes connections into its backlog and never answers.
class SilentListener {
public:
    SilentListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(descriptor, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(descriptor, 4), 0);
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(descriptor); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int Port() const { return port; }

private:
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
};

TEST(StopBeforeAWait, EndsTheWait) {
    const SilentListener silent;
    struct Case {
        ActionClassId waiting;
        std::string script;
    };
    const Case cases[] = {
        {ActionClassId::SleepAction, "SLEEP 600; R = 1;"},
        {ActionClassId::PostProcessingAction,
         "TIMER AT NOW + 3600 EVERY 3600 CALL P; RUN; R = 1; PROC P: R = 2; RETURN;"},
        {ActionClassId::SendExpressionAction,
         "SEND \"x\" TO \"127.0.0.1\" PORT " + std::to_string(silent.Port()) +
             " STATUS S; R = 1;"},
    };
    for (const Case& test : cases) {
        InterpreterCoreScript script;
        script.Before(test.waiting, [&script](ActionEnvironment&) {
            script.RunLanguage().StopProgram(1, "Cancelled by user");
        });
        std::promise<int32_t> result;
        std::thread run([&] { result.set_value(script.Run(test.script.c_str())); });
        std::future<int32_t> ended = result.get_future();
        const bool endedInTime = ended.wait_for(kEndLimit) == std::future_status::ready;
        if (!endedInTime) {
            // A stop of the wait now under way, so that the test fails instead of hanging.
            script.RunLanguage().StopProgram(1, "Cancelled by user");
        }
        run.join();
        EXPECT_TRUE(endedInTime) << test.script;
        EXPECT_EQ(ended.get(), 1) << test.script;
        EXPECT_STREQ(script.message.GetText(), "Cancelled by user") << test.script;
        EXPECT_EQ(script.Lines("R"), "") << test.script;
    }
}

}  // namespace
