#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"

namespace {

// SERVICE INFO as a run's first SERVICE statement creates the control it asks.
TEST(ServiceStatements, InfoAsTheFirstServiceStatementAsksTheControl) {
    InterpreterCoreScript script;
    ASSERT_EQ(script.Run("V = \"unset\"; SERVICE INFO VERSION V AUTHOR A;"), 0)
        << script.message.GetText();
    EXPECT_STREQ(script.Variable("V").GetText().GetText(), "4.4");
    EXPECT_STRNE(script.Variable("A").GetText().GetText(), "");
}

}  // namespace
