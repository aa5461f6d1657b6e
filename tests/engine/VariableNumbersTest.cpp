/*
 * Runs small scripts that switch between calculating with a variable and reading it as text, and
 * compares what they leave in R. ExpectScriptResults takes the cases as a table and starts each
 * with an empty R. The three tests cover results of arithmetic and loops, texts whose spelling
 * differs from their numeric value, and statements that change a variable after it held a number.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/InterpreterCoreScript.h"

// A variable set to a whole number keeps the number beside its text, which it writes only when
// the text is read. Each script below leaves R as the scripts gave it before numbers were kept:
// the texts of numbers, the readings of texts that only look like numbers, and every way a
// variable's text changes after it held a number.

namespace {

struct ScriptCase {
    const char* script;
    const char* result;
};

void ExpectScriptResults(std::initializer_list<ScriptCase> cases) {
    InterpreterCoreScript script;
    for (const ScriptCase& c : cases) {
        // R is emptied first because many scripts build their result by appending to it. The
        // script is printed on failure, as the result alone would not identify the case.
        EXPECT_EQ(script.Evaluate(std::string("R = \"\"; ") + c.script, "R"), c.result) << c.script;
    }
}

// A loop variable keeps its last value, 3 and not 4, and changing it in the body does not disturb
// the count: "1x" is still followed by 2. The loop up to 2147483647 must end without stepping past
// the 32-bit range. MOD takes the sign of the dividend, so -1 gives -1. With 18 digits arithmetic
// is no longer exact: ...678 + 0 comes back as ...680.
TEST(VariableNumbers, LoopVariablesAndArithmetic) {
    ExpectScriptResults({
        {"FOR I = 1 TO 3; R = R & I; NEXT; R = R & \"|\" & I;", "123|3"},
        {"FOR I = 1 TO 3; I = I & \"x\"; R = R & I; NEXT; R = R & I;", "1x2x3x3x"},
        {"FOR I = 2147483646 TO 2147483647; R = R & I & \",\"; NEXT; R = R & (I + 1);",
         "2147483646,2147483647,2147483648"},
        {"FOR I = -2 TO 0; R = R & (I * I) & (I / 2) & MOD(I, 2) & \",\"; NEXT;",
         "4-10,1-0.5-1,000,"},
        {"FOR I = 1 TO 3; X = I + 1; R = R & (X = \" 3 \") & LENGTH(X); NEXT;",
         "FALSE1TRUE1FALSE1"},
        {"V = 2 - 2; IF V THEN R = \"true\"; ELSE R = \"false\";", "false"},
        {"X = 999999999999999; R = X & \"|\" & (X + 1) & \"|\" & (X + 1 - 2);",
         "999999999999999|1000000000000000|999999999999998"},
        {"X = -999999999999999; R = X - 1;", "-1000000000000000"},
        {"X = 2147483647; X = X + 1; R = X & \" \" & MOD(X, 10);", "2147483648 8"},
        {"R = 123456789012345678 + 0;", "123456789012345680"},
        {"X = 7 / 2; R = X & (X * 2);", "3.57"},
        {"X = 6 / 3; R = X & (X = 2);", "2TRUE"},
        {"A = 5; B = A; A = A + 1; R = A & B;", "65"},
    });
}

// W = V must copy the spelling, while sums and comparisons use the value: "1e3" stays "1e3" but
// equals 1000, and MOD by 7 gives 6. IF goes by the text here, so "0.0" is true although it is
// numerically zero.
TEST(VariableNumbers, TextsThatOnlyLookLikeNumbersKeepTheirText) {
    ExpectScriptResults({
        {"V = \"007\"; W = V; R = W & \"|\" & (W + 0) & \"|\" & (W = 7) & \"|\" & MOD(W, 4) & "
         "\"|\" & LENGTH(W);",
         "007|7|TRUE|3|3"},
        {"V = \"1e3\"; W = V; R = W & \"|\" & (W + 0) & \"|\" & (W = 1000) & \"|\" & MOD(W, 7);",
         "1e3|1000|TRUE|6"},
        {"V = \" 5\"; W = V; R = \"[\" & W & \"]\" & (W + 0) & (W = 5) & (W = \"5\");",
         "[ 5]5TRUETRUE"},
        {"V = \"-0\"; W = V; R = W & (W + 0) & (W = 0);", "-00TRUE"},
        {"V = \"1.0\"; W = V; R = W & (W * 1) & (W = 1);", "1.01TRUE"},
        {"V = \"0.0\"; IF V THEN R = \"true\"; ELSE R = \"false\";", "true"},
    });
}

// Most scripts end with A + 1, which exposes a number kept too long: after ADDFIRST "7" the sum
// must be 8, where a stale 5 would give 6. A variable with several lines is calculated by its
// first line, so adding "x" behind the 5 still gives 6. An emptied variable counts as 0.
TEST(VariableNumbers, EveryChangeOfTheTextForgetsTheNumber) {
    ExpectScriptResults({
        {"A = 5; B = A; B = B & B; R = B + 1;", "56"},
        {"A = 5; ADD \"x\" TO A; R = A & LINES(A) & (A + 1);", "526"},
        {"A = 5; ADDFIRST \"7\" TO A; R = A & (A + 1);", "78"},
        {"A = 5; A(2) = \"b\"; R = A & A(2) & (A + 1);", "5b6"},
        {"A = 5; CLEAR A; R = \"[\" & A & \"]\" & (A + 1);", "[]1"},
        {"A = 15; UPPER A; R = A + 1;", "16"},
        {"A = 123; TRANSLATE A FROM \"1\" TO \"9\"; R = A + 1;", "924"},
        {"A = 5; INVERT A; R = A + 1;", "6"},
        {"A = 5; REMOVEFIRST 1 FROM A TO B; R = \"[\" & A & \"]\" & B & (A + 1);", "[]51"},
        {"CHANGE \"5\" TO \"8\"; A = 5; CHANGE VAR A; R = A + 1;", "9"},
        {"A = 42; PARSE \"x=3\" AS \"x=%\" INTO A; R = A + 1;", "4"},
        {"A = 1; LIST L = \"10\", \"20\"; FOR A = LIST L; R = R & (A + 1); NEXT;", "1121"},
        {"A = 1; LIST A = SPLIT \"7,8\", SEPARATOR(\",\"); R = A + 1;", "8"},
        {"A = 9; LIST A = \"3\", \"4\"; R = A + 1;", "4"},
        {"A = 5; A = A & \"\"; R = A + 1;", "6"},
        {"PROC P1: R = R + 10; RETURN; R = 1; CALL P1; CALL P1;", "21"},
        {"N = 3; WHILE N > 0; N = N - 1; R = R & N; WEND;", "210"},
        {"FOR I = 1 TO 3; LIST Q = I, I; R = R & Q(1) & Q(2); NEXT;", "112233"},
    });
}

}  // namespace
