#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/InterpreterCoreScript.h"
#include "support/LoopbackListener.h"

namespace {

// SERVICE INFO as a run's first SERVICE statement creates the control it asks.
TEST(ServiceStatements, InfoAsTheFirstServiceStatementAsksTheControl) {
    InterpreterCoreScript script;
    ASSERT_EQ(script.Run("V = \"unset\"; SERVICE INFO VERSION V AUTHOR A;"), 0)
        << script.message.GetText();
    EXPECT_STREQ(script.Variable("V").GetText().GetText(), "4.4");
    EXPECT_STRNE(script.Variable("A").GetText().GetText(), "");
}

// Without HOST and PORT a provider reaches the broker's service port 5501 on this machine, a
// caller its client port 5502.
TEST(ServiceStatements, WithoutAPortTheBrokersStandardPortsAreUsed) {
    const struct {
        const char* statement;
        int port;
    } cases[] = {{"SERVICE START NAME \"x\" STATUS S;", 5501},
                 {"SERVICE CALL NAME \"x\" TIMEOUT 5 STATUS S;", 5502},
                 {"SERVICE QUERY NAME \"x\" TIMEOUT 5 INPUTVARS V STATUS S;", 5502}};
    for (const auto& c : cases) {
        const LoopbackListener host(c.port);
        if (!host.IsListening()) {
            GTEST_SKIP() << "port " << c.port << " is taken";
        }
        bool accepted = false;
        std::thread serving([&host, &accepted] { accepted = host.AcceptAndClose(10000); });
        InterpreterCoreScript script;
        const std::string status = script.Evaluate(c.statement, "S");
        serving.join();
        EXPECT_TRUE(accepted) << c.statement << " " << status;
    }
}

}  // namespace
