#include <gtest/gtest.h>

#include "engine/InterpreterCoreScript.h"

namespace {

class ValueStackStatementsTest : public ::testing::Test {
protected:
    void Run(const char* text) { ASSERT_EQ(script.Run(text), 0) << script.message.GetText(); }

    InterpreterCoreScript script;
};

TEST_F(ValueStackStatementsTest, PullRestoresWhatPushSaved) {
    Run("LIST L = \"1\", \"2\", \"3\"; E = \"\"; A = \"a\";"
        "PUSH L E A ON \" x \";"
        "L = \"changed\"; E = \"not empty\"; A = \"b\";"
        "PUSH A ON \"X\"; A = \"c\";"
        "N = STACKSIZE(\"x\");"
        "PULL FROM \"X\"; AFTER1 = STACKSIZE(\"x\");"
        "PULL FROM \"x \"; AFTER2 = STACKSIZE(\"X\");");
    EXPECT_EQ(script.Lines("N"), "2");
    EXPECT_EQ(script.Lines("AFTER1"), "1");
    EXPECT_EQ(script.Lines("AFTER2"), "0");
    EXPECT_EQ(script.Lines("L"), "1|2|3");
    EXPECT_EQ(script.Lines("A"), "a");
    EXPECT_TRUE(script.Variable("E").IsSet());
    EXPECT_EQ(script.Variable("E").GetLineCount(), 0);
}

TEST_F(ValueStackStatementsTest, NamelessStacksAndClear) {
    Run("A = \"1\"; PUSH A; A = \"2\"; PUSH A; TWO = STACKSIZE(\"\");"
        "PULL CLEAR; NONE = STACKSIZE(\"\");"
        "A = \"3\"; PULL; PULL FROM \"missing\"; STILL = STACKSIZE(\"\");");
    EXPECT_EQ(script.Lines("TWO"), "2");
    EXPECT_EQ(script.Lines("NONE"), "0");
    EXPECT_EQ(script.Lines("STILL"), "0");
    EXPECT_EQ(script.Lines("A"), "3");
}

// Numbers saved as numbers come back as such; a frame freed by PULL serves the next PUSH with
// nothing of its earlier variables.
TEST_F(ValueStackStatementsTest, NumbersComeBackAndAPulledFrameStartsEmpty) {
    Run("N = 5; PUSH N; N = N + 1; PUSH N; N = 0;"
        "PULL; A = N; PULL; B = N + 0;"
        "N = 7; LIST X = \"x\", \"y\"; PUSH X; X = \"z\"; N = 9; PULL;");
    EXPECT_EQ(script.Lines("A"), "6");
    EXPECT_EQ(script.Lines("B"), "5");
    EXPECT_EQ(script.Lines("X"), "x|y");
    EXPECT_EQ(script.Lines("N"), "9");
}

// The places of pulled frames serve later frames, whatever they saved before: numbers where
// lines were and lines where numbers were, the same variable twice in one frame.
TEST_F(ValueStackStatementsTest, LaterFramesReuseThePlacesOfPulledOnes) {
    Run("LIST A = \"a1\", \"a2\"; B = \"b\"; PUSH A B; PUSH B A A; PULL; PULL;"
        "A = 1; B = 2; PUSH A B A; A = 3; PUSH B; B = 4; PULL; RB = B; PULL; RA = A + 0;"
        "LIST A = \"x\", \"y\"; PUSH A; A = 5; PUSH A A; A = 6; PULL; R5 = A; PULL;");
    EXPECT_EQ(script.Lines("RB"), "2");
    EXPECT_EQ(script.Lines("RA"), "1");
    EXPECT_EQ(script.Lines("R5"), "5");
    EXPECT_EQ(script.Lines("A"), "x|y");
    EXPECT_EQ(script.Lines("B"), "2");
}

// PULL takes its options even when it has nothing to do, so none of them reaches the next PULL.
TEST_F(ValueStackStatementsTest, OptionsDoNotLeakIntoTheNextStatement) {
    Run("A = \"1\"; PUSH A ON \"S\"; A = \"2\"; PUSH A ON \"S\"; A = \"3\";"
        "PULL FROM \"nothing\" CLEAR;"
        "PULL FROM \"S\"; N2 = STACKSIZE(\"S\");");
    EXPECT_EQ(script.Lines("A"), "2");
    EXPECT_EQ(script.Lines("N2"), "1");
}

}  // namespace
