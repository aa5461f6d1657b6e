#include <gtest/gtest.h>

#include "engine/InterpreterCoreScript.h"

namespace {

// REFORMAT takes an expression but works on a variable: any other value stops the run with a
// message that names the statement instead of rewrapping a variable that is not there.
TEST(ListActionsTest, ReformatOfSomethingOtherThanAVariableStops) {
    InterpreterCoreScript script;
    for (const char* statement : {"REFORMAT \"a b c\" WIDTH 2;", "REFORMAT L & \"\";"}) {
        const std::string text = std::string("L = \"a b\"; ") + statement + " R = \"reached\";";
        EXPECT_EQ(script.Evaluate(text, "R"),
                  "<No variable on the program stack in action ReformatAction>")
            << statement;
    }
}

TEST(ListActionsTest, RemovingFromAListNeverSetStops) {
    InterpreterCoreScript script;
    for (const char* statement : {"REMOVELAST 1 FROM L TO T2;", "REMOVELINE 1 FROM L;"}) {
        EXPECT_EQ(script.Evaluate(std::string(statement) + " R = \"reached\";", "R"),
                  "<Trying to remove lines from non-initialized list variable L>")
            << statement;
    }
    // A list that was set and emptied is no longer "never set"; REMOVE never stops.
    ASSERT_EQ(script.Run("L = \"a\"; REMOVE 1 FROM L; REMOVELAST 1 FROM L; REMOVELINE 1 FROM L;"
                         "REMOVE 3 FROM FRESH TO T2;"),
              0)
        << script.message.GetText();
    EXPECT_TRUE(script.Variable("T2").IsSet());
}

}  // namespace
