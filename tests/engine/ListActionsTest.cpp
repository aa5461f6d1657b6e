#include <gtest/gtest.h>

#include <new>
#include <string>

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

// A line number meant as a key (an id, a millisecond time) would fill the list with empty lines
// until memory runs out: past the list's end a line above the limit stops the run instead.
TEST(ListActionsTest, ALineNumberPastTheLimitStops) {
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate("LIST P = \"a\"; P(1700000000123) = \"1.20\"; R = \"reached\";", "R"),
              "<Line 1700000000123 of P is beyond the limit of list lines (1000000)>");
    EXPECT_EQ(script.Evaluate("P(1000001) = \"x\"; R = \"reached\";", "R"),
              "<Line 1000001 of P is beyond the limit of list lines (1000000)>");
    ASSERT_EQ(script.Run("P(1000000) = \"x\"; P(-5000000000) = \"y\"; N = LINES(P);"), 0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("N"), "1000000");
}

// Memory that runs out inside a statement ends the run with a message, never the process.
TEST(ListActionsTest, RunningOutOfMemoryEndsTheRun) {
    InterpreterCoreScript script;
    script.StandIn(ActionClassId::ClearAction,
                   [](Action&, ActionEnvironment&) { throw std::bad_alloc(); });
    EXPECT_EQ(script.Evaluate("R = \"before\"; CLEAR R; R = \"after\";", "R"),
              "<Out of memory in action ClearAction>");
    EXPECT_EQ(script.Variable("R").GetText().GetText(), std::string("before"));
}

// A width or a number of places beyond what COLUMN and GROUP write is refused with a message,
// never capped without a word; a LENGTH or DECIMALS that is not one number is refused too.
TEST(ListActionsTest, ColumnWidthsAndGroupPlacesBeyondTheirLimitStop) {
    InterpreterCoreScript script;
    const struct {
        const char* statement;
        const char* result;
    } cases[] = {
        {"LIST R = COLUMN S LENGTH(65536);",
         "<LENGTH \"65536\" is not a whole number up to 65535>"},
        {"LIST R = COLUMN S LENGTH(\"12abc\");",
         "<LENGTH \"12abc\" is not a whole number up to 65535>"},
        {"LIST R = COLUMN S LENGTH(\"2.9\");",
         "<LENGTH \"2.9\" is not a whole number up to 65535>"},
        {"LIST W = REPEAT(\"x\", 65536); LIST R = COLUMN W;",
         "<COLUMN width 65536 of W is beyond 65535>"},
        {"LIST R = SPLIT \"a b\", LENGTH(\"1,000\");",
         "<LENGTH \"1,000\" is not a whole number up to 2147483647>"},
        {"LIST R = GROUP S SUM 2 DECIMALS 31;", "<DECIMALS \"31\" is not an integer up to 30>"},
        {"LIST R = GROUP S SUM 2 DECIMALS \"3E1\";",
         "<DECIMALS \"3E1\" is not an integer up to 30>"},
        {"LIST R = COLUMN S LENGTH(\"2E3\"); R = LENGTH(R);", "2000"},
        {"LIST W = REPEAT(\"x\", 65535); LIST R = COLUMN W; R = LENGTH(R);", "65535"},
        {"LIST R = GROUP S SUM 2 DECIMALS 30; R = LENGTH(R);", "32"},
        {"LIST R = GROUP S SUM 2 DECIMALS -5;", "1.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(script.Evaluate(std::string("LIST S = \"a;1.5\";") + c.statement, "R"), c.result)
            << c.statement;
    }
}

}  // namespace
