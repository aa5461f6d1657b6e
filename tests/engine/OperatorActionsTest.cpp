/*
 * Runs short scripts through the interpreter and compares the texts they leave behind, to pin down
 * how the operators read their operands, bind and write their results. Plain expressions go
 * through ExpectResults as pairs of expression and expected text. Where statements matter, a table
 * of scripts runs on an InterpreterCoreScript, and Lines reads the variable back with its lines
 * joined by "|". Failing runs are checked by the return value 1, the message and the value a
 * variable kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"

namespace {

// Equal operators group from the left: 10 - 4 - 3 is 3, not 9. Results carry at most twelve
// decimals here and drop trailing zeros. A text operand counts as the number it begins with, so "1
// 2" is 1 and "abc" is 0.
TEST(OperatorActions, ArithmeticAndNumberTexts) {
    ExpectResults({
        {"2 + 3 * 4", "14"},
        {"(2 + 3) * 4", "20"},
        {"8 / 2 / 2", "2"},
        {"10 - 4 - 3", "3"},
        {"10-4", "6"},
        {"3 * -1", "-3"},
        {"+7", "7"},
        {"-0", "0"},
        {"007.50", "7.5"},
        {"1 / 3", "0.333333333333"},
        {"2 / 3", "0.666666666667"},
        {"0.1 + 0.2", "0.3"},
        {"10 / 4", "2.5"},
        {"\"1 2\" + 1", "2"},
        {"\"abc\" * 2", "0"},
    });
}

// Arithmetic assigned at once gives the variable what the assignment would: a whole number as
// one line that reads back as its digits, anything else as its text.
TEST(OperatorActions, ArithmeticAssignedToAVariable) {
    struct Case {
        const char* script;
        const char* lines;
    };
    const Case cases[] = {
        {"N = 5; N = N - 1;", "4"},
        {"LIST N = \"7\", \"x\"; N = N + 1;", "8"},
        {"N = 5; N = N / 2;", "2.5"},
        {"N = 999999999999999; N = N + 1;", "1000000000000000"},
        {"N = 3; M = N * -2; N = M & \"!\";", "-6!"},
        {"LIST N = \"1\", \"2\"; N(2) = N + 5;", "1|6"},
        {"N = 4; FOR I = 1 TO 3; N = N - I; NEXT; N = N & \"\";", "-2"},
    };
    // One interpreter runs every case, so each script assigns N before reading it.
    InterpreterCoreScript script;
    for (const Case& c : cases) {
        ASSERT_EQ(script.Run(c.script), 0) << script.message.GetText();
        EXPECT_EQ(script.Lines("N"), c.lines) << c.script;
    }
    // Nothing of the assignment stays on the value stack; CLEAR V stands in for the check.
    bool emptyAfter = false;
    script.StandIn(ActionClassId::ClearAction, [&emptyAfter](Action& action, ActionEnvironment&) {
        action.PopReference();
        emptyAfter = action.GetProgram()->PeekValue(0) == nullptr;
    });
    ASSERT_EQ(script.Run("N = 5; N = N - 1; M = N * 2; CLEAR V;"), 0) << script.message.GetText();
    EXPECT_TRUE(emptyAfter);
}

// Operands that are variables or whole number literals reach the operator without being
// pushed when both keep numbers; a variable holding any other text is read as a pushed one is.
TEST(OperatorActions, OperandsThatAreVariablesOrLiterals) {
    struct Case {
        const char* script;
        const char* result;
    };
    // MOD takes the sign of its first operand, so MOD(-7, 3) is -1, and a zero divisor gives 0
    // instead of stopping the run as "/" does. The IF and WHILE cases cover comparisons whose
    // result steers a jump rather than being stored.
    const Case cases[] = {
        {"A = 7; B = 2; R = A - B;", "5"},
        {"A = 7; B = 2; R = A / B;", "3.5"},
        {"A = 7; R = 10 - A;", "3"},
        {"A = 4; R = 2 * A * A;", "32"},
        {"A = 7; B = 2; R = MOD(A, B);", "1"},
        {"A = -7; R = MOD(A, 3);", "-1"},
        {"A = 7; R = MOD(A, 0);", "0"},
        {"A = 7; B = 2; R = A < B;", "FALSE"},
        {"A = 7; B = 7; R = A >= B;", "TRUE"},
        {"A = 4; B = 5; R = (A = B);", "FALSE"},
        {"A = 4; B = 5; R = (A <> B);", "TRUE"},
        {"A = \"1.5\"; R = A + 1;", "2.5"},
        {"A = \" 7\"; R = A * 2;", "14"},
        {"A = \"x\"; B = 3; R = (A = B);", "FALSE"},
        {"A = 2; B = 3; IF A < B THEN R = 1; ELSE R = 2;", "1"},
        {"A = 3; B = 2; IF A < B THEN R = 1; ELSE R = 2;", "2"},
        {"I = 0; WHILE I < 5; I = I + 1; WEND; R = I;", "5"},
    };
    InterpreterCoreScript script;
    for (const Case& c : cases) {
        ASSERT_EQ(script.Run(c.script), 0) << c.script << ": " << script.message.GetText();
        EXPECT_EQ(script.Lines("R"), c.result) << c.script;
    }
}

TEST(OperatorActions, DivisionByZeroStopsTheRun) {
    for (const char* divisor : {"0", "\"abc\"", "0.0", "\" 0\""}) {
        InterpreterCoreScript script;
        // R is 1 before the division and would be 2 after it. Finding "1" proves that neither the
        // failing assignment nor the statement behind it took effect. "abc" divides by zero too,
        // because it reads as 0.
        const std::string text = std::string("R = 1; R = 5 / ") + divisor + "; R = 2;";
        EXPECT_EQ(script.Run(text.c_str()), 1) << divisor;
        EXPECT_STREQ(script.message.GetText(), "Division by zero");
        EXPECT_STREQ(script.Variable("R").GetText().GetText(), "1");
    }
    InterpreterCoreScript script;
    EXPECT_EQ(script.Run("Z = 0; R = 1; R = 5 / Z; R = 2;"), 1);
    EXPECT_STREQ(script.message.GetText(), "Division by zero");
    EXPECT_STREQ(script.Variable("R").GetText().GetText(), "1");
}

// Fractions must count: cut to whole numbers, 1.5 >= 1.7 would be TRUE. Texts are ordered by value
// as well, so "10" is above "9" although it sorts before it as text.
TEST(OperatorActions, OrderingComparisonsReadRealNumbers) {
    ExpectResults({
        {"1.5 >= 1.7", "FALSE"},
        {"1.7 >= 1.5", "TRUE"},
        {"1.5 >= 1.5", "TRUE"},
        {"-1.5 >= -1.2", "FALSE"},
        {"1.5 < 1.7", "TRUE"},
        {"1.7 > 1.5", "TRUE"},
        {"2 <= 2", "TRUE"},
        {"3 < 2", "FALSE"},
        {"\"10\" > \"9\"", "TRUE"},
        {"\"1 2\" < 1.5", "TRUE"},
    });
}

// Numbers are compared only if both sides are numbers as a whole; otherwise the trimmed texts are,
// with case. "1 2" is thus no number here, though arithmetic reads it as 1. The last case groups
// from the left: 1 = 1 gives TRUE, which equals "TRUE"; grouped from the right it would be FALSE.
TEST(OperatorActions, EqualityComparesNumbersOrTrimmedTexts) {
    ExpectResults({
        {"\"1e2\" = 100", "TRUE"},
        {"\"1.0\" = 1", "TRUE"},
        {"\" 5\" = \"5 \"", "TRUE"},
        {"\"- 5\" = -5", "TRUE"},
        {"\"e5\" = 0", "TRUE"},
        {"\"abc\" = \"abc \"", "TRUE"},
        {"\"abc\" = \"ABC\"", "FALSE"},
        {"\"\" = \"\"", "TRUE"},
        {"\"1 2\" = 12", "FALSE"},
        {"\"12a\" = 12", "FALSE"},
        {"3 <> 4", "TRUE"},
        {"3 < > 3", "FALSE"},
        {"\"abc\" <> \"abc\"", "FALSE"},
        {"1 = 1 = \"TRUE\"", "TRUE"},
    });
}

// Blanks may surround the sign, the point and the exponent mark. A second exponent or sign, a
// hexadecimal prefix, a comma, or a sign or point without digits makes the operand a plain text,
// which then differs from the number.
TEST(OperatorActions, EqualityTakesNumbersWithBlanksBetweenTheirParts) {
    ExpectResults({
        {"\"+ 2 . 5\" = 2.5", "TRUE"},
        {"\".5\" = 0.5", "TRUE"},
        {"\"5.\" = 5", "TRUE"},
        {"\"1E-3\" = 0.001", "TRUE"},
        {"\"1 e 3\" = 1000", "TRUE"},
        {"\"1e2e3\" = 100", "FALSE"},
        {"\"0x10\" = 0", "FALSE"},
        {"\"1,5\" = 1", "FALSE"},
        {"\"--1\" = 1", "FALSE"},
        {"\"-\" = 0", "FALSE"},
        {"\".\" = 0", "FALSE"},
    });
}

// The sum 0.1 + 0.2 equals 0.3 here although the binary doubles differ, because its text is "0.3".
// MOD(10, 7) meets "3x", which is no number, so the texts "3" and "3x" are compared.
TEST(OperatorActions, ComputedNumbersCompareAsTheirTexts) {
    ExpectResults({
        {"MOD(10, 7) = 3", "TRUE"},
        {"2 * 3 = \"6\"", "TRUE"},
        {"007 = 7", "TRUE"},
        {"10 = 10.0", "TRUE"},
        {"0.1 + 0.2 = 0.3", "TRUE"},
        {"1000000 * 1000000 = \"1e12\"", "TRUE"},
        {"-1 * 0 = 0", "TRUE"},
        {"MOD(10, 7) = \"3x\"", "FALSE"},
    });
}

// name = name & text [& text ...] extends the variable's value where it lies; the result is the
// one of building the text and assigning it, also where a later piece reads the variable.
TEST(OperatorActions, ConcatenationOntoTheAssignedVariable) {
    struct Case {
        const char* script;
        const char* lines;
    };
    // The cases that read T again guard the in-place extension: T & "b" & T must end in the old
    // "a", giving "aba" and not "abab", and UPPER(T) must likewise yield "A". For a list, only the
    // first line is extended and the others are dropped.
    for (const Case c : {
             Case{"T = \"a\"; T = T & \"b\";", "ab"},
             Case{"LIST T = \"a\", \"b\"; T = T & \"c\";", "ac"},
             Case{"LIST T = \"\", \"b\"; T = T & \"\";", ""},
             Case{"T = \"\"; T = T & \"x\";", "x"},
             Case{"T = \"ab\"; T = T & T;", "abab"},
             Case{"T = \"a\"; U = \"u\"; T = U & T;", "ua"},
             Case{"T = \"a\"; T = T & \"b\" & T;", "aba"},
             Case{"T = \"\"; FOR I = 1 TO 3; T = T & I; NEXT;", "123"},
             Case{"T = 5; T = T & 1 + 1;", "52"},
             Case{"T = \"a\"; T = T & \"b\" & \"c\";", "abc"},
             Case{"LIST T = \"a\", \"b\"; T = T & 1 & 2;", "a12"},
             Case{"T = \"a\"; U = \"u\"; T = T & U & \"c\" & U;", "aucu"},
             Case{"T = \"a\"; T = T & \"b\" & UPPER(T);", "abA"},
             Case{"T = \"a\"; T = T & (\"x\" & T);", "axa"},
             Case{"T = \"\"; T = T & \"\" & \"\";", ""},
         }) {
        InterpreterCoreScript script;
        ASSERT_EQ(script.Run(c.script), 0) << c.script << ": " << script.message.GetText();
        EXPECT_EQ(script.Lines("T"), c.lines) << c.script;
    }
}

// FALSE AND FALSE OR TRUE is FALSE AND (FALSE OR TRUE), hence FALSE; with AND binding tighter it
// would be TRUE. NOT applies after the comparison: NOT 1 = 2 negates 1 = 2. The text "0.0" counts
// as true, an empty one as false.
TEST(OperatorActions, LogicBindsOrTighterThanAnd) {
    ExpectResults({
        {"FALSE AND FALSE OR TRUE", "FALSE"},
        {"TRUE OR FALSE AND FALSE", "FALSE"},
        {"TRUE AND \"0.0\"", "TRUE"},
        {"\"no\" AND \" false \"", "FALSE"},
        {"NOT 1 = 2", "TRUE"},
        {"NOT \"\"", "TRUE"},
        {"NOT 0.5", "FALSE"},
    });
}

// In "A" & 1 = 1 the comparison comes first and its TRUE is appended. Joining first would compare
// "A1" with 1 and give FALSE.
TEST(OperatorActions, ConcatenationBindsLoosest) {
    ExpectResults({
        {"\"N=\" & 1 + 1", "N=2"},
        {"\"A\" & \"B\" & \"C\"", "ABC"},
        {"\"A\" & 1 = 1", "ATRUE"},
    });
}

}  // namespace
