/*
 * Runs short scripts that join, count, search and shorten lists, and compares the text left in R
 * with the expected one. Most cases are table rows that ExpectListResults turns into scripts. One
 * interpreter serves a whole table, so each row first sets or clears the lists it reads. The
 * removal test drives the interpreter itself, because it must also look at what remains in the
 * list.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"

namespace {

// Each script sets up its lists; the expression's result lands in R.
struct ListCase {
    const char* setup;
    const char* expression;
    const char* result;
};

// The row "CLEAR L;" with "CON(L)" becomes "CLEAR L; R = CON(L);". A mismatch prints setup and
// expression, and the remaining rows still run.
void ExpectListResults(std::initializer_list<ListCase> cases) {
    InterpreterCoreScript script;
    for (const ListCase& c : cases) {
        const std::string text = std::string(c.setup) + " R = " + c.expression + ";";
        EXPECT_EQ(script.Evaluate(text, "R"), c.result) << c.setup << " " << c.expression;
    }
}

TEST(ListLineFunctionActions, JoinCountAndFind) {
    ExpectListResults({
        {"LIST L = \"a\", \"b\", \"c\";", "CON(L)", "a\nb\nc"},
        {"CLEAR L;", "CON(L)", ""},
        {"LIST L = \"a\", \"ab\", \"a\";", "COUNT(L, \"a\")", "2"},
        {"LIST L = \"a\", \"ab\", \"a\";", "FINDLINE(L, \"b\")", "2"},
        {"LIST L = \"a\", \"ab\", \"a\";", "FINDLINE(L, \"x\")", "FALSE"},
        {"LIST L = \"a\", \"ab\", \"a\";", "FINDLINE(L, \"\")", "FALSE"},
        {"LIST L = \"a\", \"Ab\", \"a\";", "COUNT(L, \"A*\", MATCH)", "1"},
        {"LIST L = \"a\", \"Ab\", \"a\";", "COUNT(L, \"A*\", MATCH, NOCASE)", "3"},
        {"LIST L = \"x\", \"Ab\", \"c\";", "FINDLINE(L, \"q*; c \", MATCH, SEPARATOR \" ; \")",
         "3"},
        {"LIST L = \"a\", \"b\", \"a\", \"c\"; LIST B = \"a\", \"c\";", "FINDLINES(L, B)", "3"},
        {"LIST L = \"a\", \"b\", \"a\"; LIST B = \"a\", \"c\";", "FINDLINES(L, B)", "FALSE"},
        {"LIST L = \"a\", \"b\", \"a\"; LIST B = \"b\", \"A\";", "FINDLINES(L, B, NOCASE)", "2"},
        {"LIST L = \"ab\", \"cd\"; LIST B = \"c*\";", "FINDLINES(L, B, MATCH)", "2"},
        {"LIST L = \"a\", \"\", \"b\"; CLEAR B;", "FINDLINES(L, B)", "2"},
    });
}

TEST(ListLineFunctionActions, RemovingLines) {
    InterpreterCoreScript script;
    const char* setup = "LIST L = \"a\", \"b\", \"c\", \"d\";";
    EXPECT_EQ(script.Evaluate(std::string(setup) + "R = REMOVEFIRST(L) & REMOVELAST(L);", "R"),
              "ad");
    EXPECT_EQ(script.Lines("L"), "b|c");
    EXPECT_EQ(script.Evaluate(std::string(setup) + "R = REMOVE(L) & REMOVELINE(L, 2);", "R"), "db");
    EXPECT_EQ(script.Lines("L"), "a|c");
    // Numbers outside 1 to 4 return empty text and leave the list whole; the brackets make that
    // empty result visible.
    for (const char* number : {"0", "5", "-1"}) {
        EXPECT_EQ(
            script.Evaluate(
                std::string(setup) + "R = \"[\" & REMOVELINE(L, " + number + ") & \"]\";", "R"),
            "[]");
        EXPECT_EQ(script.Lines("L"), "a|b|c|d");
    }
    EXPECT_EQ(script.Evaluate("CLEAR L; R = \"[\" & REMOVEFIRST(L) & REMOVELAST(L) & \"]\";", "R"),
              "[]");
}

TEST(ListLineFunctionActions, Concat) {
    ExpectListResults({
        {"LIST L = \"a\", \"b\", \"c\";", "CONCAT(L)", "a b c"},
        {"LIST L = \"a\", \"b\", \"c\";", "CONCAT(L, SEPARATOR \"\")", "abc"},
        {"LIST L = \"a\", \"b\";", "CONCAT(L, SEPARATOR \", \")", "a, b"},
        {"LIST L = \"abcdef\", \"ab\";", "CONCAT(L, LENGTH 3)", "abc ab "},
        {"LIST L = \"abcdef\", \"ab\";", "CONCAT(L, LENGTH 3.7, RIGHT)", "abc  ab"},
        {"LIST L = \"ab\";", "CONCAT(L, LENGTH 4, CENTER)", " ab "},
        {"LIST L = \"  ab\";", "CONCAT(L, LENGTH 3, LEFT)", "ab "},
        {"LIST L = \" ab \";", "CONCAT(L, TRIM, PREFIX \"<\", SUFFIX \">\")", "<ab>"},
        {"LIST L = \"a\", \"b\";", "CONCAT(L, QUOTED, PREFIX \"x \", SEPARATOR \",\")",
         "\"x a\",\"x b\""},
        {"CLEAR L;", "CONCAT(L, PREFIX \"x\")", ""},
        {"L = \"\";", "CONCAT(L, PREFIX \"x\")", ""},
    });
}

}  // namespace
