// A stop that comes after the executor's last look at it, just as a waiting statement begins,
// must still end the wait: whether the statement's family state begins there or was made before
// the stop.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "InterpreterCoreScript.h"
#include "support/LoopbackListener.h"

namespace {

using namespace std::chrono_literals;

// Far below every wait a lost stop leaves running (SLEEP 600, a timer an hour ahead, a minute
// for a reply), far above what a stop that is seen takes.
constexpr auto kEndLimit = 30s;

TEST(StopBeforeAWait, EndsTheWait) {
    // Takes the connection into its backlog and never answers.
    const LoopbackListener silent;
    ASSERT_TRUE(silent.IsListening());
    struct Case {
        ActionClassId waiting;
        std::string script;
    };
    const Case cases[] = {
        {ActionClassId::SleepAction, "SLEEP 600; R = 1;"},
        {ActionClassId::PostProcessingAction,
         "TIMER AT NOW + 3600 EVERY 3600 CALL P; RUN; R = 1; PROC P: R = 2; RETURN;"},
        {ActionClassId::SendExpressionAction,
         "SEND \"x\" TO \"127.0.0.1\" PORT " + std::to_string(silent.Port()) + " STATUS S; R = 1;"},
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
