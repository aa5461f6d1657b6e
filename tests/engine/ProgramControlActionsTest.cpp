/*
 * Exercises the statements that steer a script: IF, WHILE, the forms of FOR, procedures and CLEAR.
 * Most scripts append a mark to R at each step, so the final text records which branches and
 * rounds ran and in what order. Tests of failing or early-ending runs call Run directly and check
 * its return value, the message and the variables left.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"

namespace {

class ProgramControlActionsTest : public ::testing::Test {
protected:
    // R is the result variable by convention, so each script passed here has to assign it.
    std::string Evaluate(const std::string& text) { return script.Evaluate(text, "R"); }

    InterpreterCoreScript script;
};

// False are 0, an empty or blank text, and FALSE in any case with blanks around it. The condition
// is not read as a number: "0.0" and "00" take the THEN branch.
TEST_F(ProgramControlActionsTest, IfTakesTheElseBranchOnlyForFalseTexts) {
    struct Case {
        const char* condition;
        const char* branch;
    };
    const Case cases[] = {
        {"0", "else"},      {"\"FALSE\"", "else"}, {"\" false \"", "else"}, {"\"\"", "else"},
        {"\"  \"", "else"}, {"1 > 2", "else"},     {"\"NO\"", "then"},      {"\"0.0\"", "then"},
        {"\"00\"", "then"}, {"TRUE", "then"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            Evaluate(std::string("IF ") + c.condition + " THEN R = \"then\"; ELSE R = \"else\";"),
            c.branch)
            << c.condition;
    }
}

TEST_F(ProgramControlActionsTest, IfWithoutElseAndNestedIfs) {
    EXPECT_EQ(Evaluate("R = \"a\"; IF 0 THEN R = \"b\"; R = R & \"c\";"), "ac");
    EXPECT_EQ(Evaluate("R = \"a\"; IF 1 THEN R = \"b\"; R = R & \"c\";"), "bc");
    // An ELSE binds to the innermost IF that can take it, so an inner IF with an ELSE of its
    // own goes into DO ... END.
    const char* nested =
        "IF X > 0 THEN DO; IF X > 5 THEN R = \"big\"; ELSE R = \"small\"; END; "
        "ELSE IF X < 0 THEN R = \"negative\"; ELSE DO; R = \"none\"; R = R & \"!\"; END;";
    // X = 7 passes both tests in the DO group. X = 3 takes the inner ELSE, X = 0 fails both outer
    // tests and runs the whole last group, and X = -1 stops at the ELSE IF.
    EXPECT_EQ(Evaluate(std::string("X = 7; ") + nested), "big");
    EXPECT_EQ(Evaluate(std::string("X = 3; ") + nested), "small");
    EXPECT_EQ(Evaluate(std::string("X = 0; ") + nested), "none!");
    EXPECT_EQ(Evaluate(std::string("X = -1; ") + nested), "negative");
}

// A comparison right before IF decides it in the IF's place; every other condition is popped by
// the IF. Both take the same branches.
TEST_F(ProgramControlActionsTest, ComparisonsDecideTheIfRightAfterThem) {
    struct Case {
        const char* condition;
        const char* branches;
    };
    // The branches hold one letter for each round, X = 1 and then X = 2, so "ft" means that only
    // the second round took THEN. The last condition is a text, "1FALSE" or "1TRUE"; neither is a
    // false text, so both rounds give t.
    const Case cases[] = {
        {"X = 2", "ft"},       {"X <> 2", "tf"},         {"X < 2", "tf"},
        {"X <= 1", "tf"},      {"X > 1", "ft"},          {"X >= 2", "ft"},
        {"X = \" 2 \"", "ft"}, {"NOT X = 2", "tf"},      {"X > 0 AND X < 2", "tf"},
        {"(X = 2)", "ft"},     {"X = 1 OR X = 2", "tt"}, {"\"1\" & (X = 2)", "tt"},
    };
    for (const Case& c : cases) {
        const std::string withElse = std::string("R = \"\"; FOR X = 1 TO 2; IF ") + c.condition +
                                     " THEN R = R & \"t\"; ELSE R = R & \"f\"; NEXT;";
        EXPECT_EQ(Evaluate(withElse), c.branches) << c.condition;
        // The dash marks every round, so a skipped THEN still shows and a jump to the wrong place
        // would lose or repeat one. Branches "ft" become "--t".
        const std::string withoutElse =
            std::string("R = \"\"; FOR X = 1 TO 2; R = R & \"-\"; IF ") + c.condition +
            " THEN R = R & \"t\"; NEXT;";
        std::string expected;
        for (const char branch : std::string(c.branches)) {
            expected += branch == 't' ? "-t" : "-";
        }
        EXPECT_EQ(Evaluate(withoutElse), expected) << c.condition;
    }
    // The value of a comparison that no IF takes stays on the stack for its reader.
    EXPECT_EQ(Evaluate("X = 3; R = X > 2; IF R THEN R = R & \"!\";"), "TRUE!");
    // The round with I = 2 adds "two" before its number, and the rounds without THEN go on at the
    // statement behind the IF.
    EXPECT_EQ(Evaluate("I = 0; R = \"\"; WHILE I < 3; I = I + 1; IF I = 2 THEN R = R & \"two\"; "
                       "R = R & I; WEND;"),
              "1two23");
}

// A comparison right before WHILE decides it as WHILE would: the loop runs while it holds.
TEST_F(ProgramControlActionsTest, ComparisonsDecideTheWhileRightAfterThem) {
    struct Case {
        const char* condition;
        const char* rounds;
    };
    const Case cases[] = {
        {"I < 3", "123"},    {"I <= 3", "1234"},    {"I <> 2", "12"},
        {"I = 0", "1"},      {"I > 0", ""},         {"I >= 5", ""},
        {"NOT I = 2", "12"}, {"\" 3\" > I", "123"}, {"I < 2 OR I = 2", "123"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(std::string("I = 0; R = \"\"; WHILE ") + c.condition +
                           "; I = I + 1; R = R & I; WEND;"),
                  c.rounds)
            << c.condition;
    }
}

TEST_F(ProgramControlActionsTest, WhileLoops) {
    EXPECT_EQ(Evaluate("I = 0; R = \"\"; WHILE I < 4; I = I + 1; R = R & I; WEND;"), "1234");
    EXPECT_EQ(Evaluate("R = \"x\"; WHILE FALSE; R = \"body\"; WEND;"), "x");
    // J is set back in each outer round, and the inner WEND must return to the inner WHILE, not
    // the outer one.
    EXPECT_EQ(Evaluate("I = 0; R = \"\"; WHILE I < 2; I = I + 1; J = 0; "
                       "WHILE J < 2; J = J + 1; R = R & I & J & \" \"; WEND; WEND;"),
              "11 12 21 22 ");
}

TEST_F(ProgramControlActionsTest, ForLoops) {
    // The bounds lose their fractions: 1.9 TO 3.2 counts 1, 2, 3.
    EXPECT_EQ(Evaluate("R = \"\"; FOR I = 1.9 TO 3.2; R = R & I; NEXT;"), "123");
    EXPECT_EQ(Evaluate("R = \"x\"; FOR I = 5 TO 1; R = \"body\"; NEXT;"), "x");
    // Each item is a full expression, so the values are a, bc and 6. The loop variable keeps its
    // last value, which adds the second 6.
    EXPECT_EQ(Evaluate("R = \"\"; FOR W IN \"a\", \"b\" & \"c\", 3 * 2; R = R & W; NEXT; "
                       "R = R & W;"),
              "abc66");
    EXPECT_EQ(Evaluate("R = \"\"; FOR I = 1 TO 3; FOR J IN \"a\", \"b\"; R = R & I & J; NEXT; "
                       "NEXT;"),
              "1a1b2a2b3a3b");
}

TEST_F(ProgramControlActionsTest, ForObjectsAndPoolGiveTheIdsOfChildren) {
    // Pool p holds a (kind " Red ", children a1 of kind "red" with child a11, and a2), b
    // (without kind), c (kind of two lines) and d (kind without a line).
    const std::string tree =
        "OBJ CREATE A POOL \"p\" SET FIELD \"name\" TO \"a\";"
        "OBJ SET A FIELD \"kind\" TO \" Red \";"
        "OBJ CREATE A1 IN A SET FIELD \"name\" TO \"a1\";"
        "OBJ SET A1 FIELD \"kind\" TO \"red\";"
        "OBJ CREATE A11 IN A1 SET FIELD \"name\" TO \"a11\";"
        "OBJ CREATE A2 IN A SET FIELD \"name\" TO \"a2\";"
        "OBJ CREATE B POOL \"p\" SET FIELD \"name\" TO \"b\";"
        "OBJ CREATE C POOL \"p\" SET FIELD \"name\" TO \"c\";"
        "L = \"red\"; L(2) = \"red\"; OBJ SET C FIELD \"kind\" TO LIST(L);"
        "OBJ CREATE D POOL \"p\" SET FIELD \"name\" TO \"d\";"
        "CLEAR E; OBJ SET D FIELD \"kind\" TO LIST(E);"
        "R = \"\";";
    // POOL gives only the top objects, OBJECTS the direct children, and RECURSIVE puts each object
    // before its own children. The field value is matched without regard to case or outer blanks.
    // Two lines "red" do not match "red", and VALUE "" matches d, whose field has no line, but not
    // b, which lacks the field.
    const struct {
        const char* selection;
        const char* names;
    } cases[] = {
        {"POOL \"p\"", "a b c d "},
        {"POOL \"P\" FIELD \"KIND\" VALUE \"red\"", "a "},
        {"POOL \"p\" FIELD \"kind\" VALUE \"\"", "d "},
        {"OBJECTS A", "a1 a2 "},
        {"OBJECTS RECURSIVE A", "a1 a11 a2 "},
        {"OBJECTS RECURSIVE A VALUE \" RED\" FIELD \"kind\"", "a1 "},
        {"OBJECTS A11", ""},
        {"OBJECTS 0", ""},
        {"POOL \"none\"", ""},
    };
    for (const auto& c : cases) {
        // The tree is built anew for each case. The expected names contain no duplicates, so the
        // objects of one run do not show up in the next.
        EXPECT_EQ(Evaluate(tree + "FOR X = " + c.selection +
                           "; OBJ GET X FIELD \"name\" INTO N; R = R & N & \" \"; NEXT;"),
                  c.names)
            << c.selection;
    }
    // The ids are taken when the loop starts.
    EXPECT_EQ(Evaluate(tree + "FOR X = POOL \"p\"; OBJ DELETE D; OBJ CREATE Y POOL \"p\";"
                              "R = R & \"+\"; NEXT;"),
              "++++");
}

TEST_F(ProgramControlActionsTest, ExitForEndsOnlyTheInnermostLoop) {
    EXPECT_EQ(Evaluate("R = \"\"; FOR I = 1 TO 3; FOR J = 1 TO 3; IF J = 2 THEN EXITFOR; "
                       "R = R & I & J & \" \"; NEXT; NEXT;"),
              "11 21 31 ");
    // After EXITFOR the variable keeps the value of the round that was left, here 3.
    EXPECT_EQ(Evaluate("R = \"\"; FOR I = 1 TO 5; IF I = 3 THEN EXITFOR; R = R & I; NEXT; "
                       "R = R & \"/\" & I;"),
              "12/3");
    // Outside a loop EXITFOR has no effect and the script goes on.
    EXPECT_EQ(Evaluate("R = \"a\"; EXITFOR; R = R & \"b\";"), "ab");
}

TEST_F(ProgramControlActionsTest, ForToReachesTheLargestNumber) {
    // The end is the largest signed 32-bit number. Stepping a 32-bit counter beyond it would
    // overflow, so the loop has to end after the second round without relying on a larger value.
    EXPECT_EQ(Evaluate("R = 0; FOR I = 2147483646 TO 2147483647; R = R + 1; NEXT;"), "2");
}

TEST_F(ProgramControlActionsTest, ProceduresNestAndRecurse) {
    // A procedure's body is passed over until it is called. All levels share N and F: F becomes 5,
    // 20, 60, 120 while N falls to 1, where the recursion ends.
    const char* factorial =
        "PROC FACT: IF N > 1 THEN DO; F = F * N; N = N - 1; CALL FACT; END; RETURN; "
        "N = 5; F = 1; CALL FACT; R = F;";
    EXPECT_EQ(Evaluate(factorial), "120");
    // A calls B, which is defined later, and resumes after it: "ab", then "A". The direct call of
    // B adds the last "b".
    EXPECT_EQ(Evaluate("R = \"\"; PROC A: R = R & \"a\"; CALL B; R = R & \"A\"; RETURN; "
                       "PROC B: R = R & \"b\"; RETURN; CALL A; CALL B; R = R & \".\";"),
              "abAb.");
    EXPECT_EQ(Evaluate("R = \"\"; PROC P: R = R & \"1\"; EXITPROC; R = R & \"2\"; RETURN; "
                       "CALL P; R = R & \"3\";"),
              "13");
}

TEST_F(ProgramControlActionsTest, ReturnInsideAForLeavesThatLoop) {
    // The procedure leaves its loop by RETURN; the caller's NEXT must continue the caller's
    // loop, not the procedure's.
    EXPECT_EQ(Evaluate("R = \"\"; PROC P: FOR J = 1 TO 9; IF J = 2 THEN EXITPROC; "
                       "R = R & J; NEXT; R = R & \"never\"; RETURN; "
                       "FOR I = 1 TO 2; CALL P; R = R & \"-\" & I & \" \"; NEXT;"),
              "1-1 1-2 ");
}

// The missing procedure is noticed only when the CALL is executed, so R = 1 has already taken
// effect.
TEST_F(ProgramControlActionsTest, CallOfAnUndefinedProcedureStops) {
    EXPECT_EQ(script.Run("R = 1; CALL NOWHERE; R = 2;"), 1);
    EXPECT_STREQ(script.message.GetText(), "Undefined procedure name in CALL statement: NOWHERE");
    EXPECT_STREQ(script.Variable("R").GetText().GetText(), "1");
}

// With no call to return from, EXITPROC ends the main program normally: the result is 0 and R = 2
// is not reached.
TEST_F(ProgramControlActionsTest, ReturnOutsideACallEndsTheRun) {
    EXPECT_EQ(script.Run("R = 1; EXITPROC; R = 2;"), 0) << script.message.GetText();
    EXPECT_STREQ(script.Variable("R").GetText().GetText(), "1");
}

// Unlimited nesting ends as an ordinary script error with a message, not by exhausting memory.
TEST_F(ProgramControlActionsTest, EndlessRecursionStops) {
    EXPECT_EQ(script.Run("PROC DEEP: CALL DEEP; RETURN; CALL DEEP;"), 1);
    EXPECT_STREQ(script.message.GetText(),
                 "Procedure calls nested too deeply in CALL statement: DEEP");
}

// A cleared variable has no lines but still counts as set, which differs from one that was never
// assigned.
TEST_F(ProgramControlActionsTest, ClearEmptiesEveryNamedVariable) {
    ASSERT_EQ(script.Run("A = 1; B = 2; C = 3; D = 4; CLEAR A, B, C;"), 0)
        << script.message.GetText();
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(script.Variable(name).GetLineCount(), 0) << name;
        EXPECT_TRUE(script.Variable(name).IsSet()) << name;
    }
    EXPECT_STREQ(script.Variable("D").GetText().GetText(), "4");
}

}  // namespace
