/*
 * Runs short script programs in which one variable is both read and written by the same statement,
 * and compares what the variables hold afterwards with what a table expects. A single test walks
 * the table: it puts an assignment of D in front of a row's statements, runs them as one line and
 * reads the listed variables back. All rows share one interpreter, one registry and one directory,
 * so files that a row leaves in D are there for the rows after it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "support/TempDirectory.h"

namespace {

// A statement whose result variable (INTO, TO, COUNT, STATUS, its target) is also one of its
// inputs (its source, its FIND, SKIP or ONLY list, its count, its command's input) reads the
// input whole before the result is given: each row names the result among the inputs and what
// the variables then hold. D is a directory with a.txt, b.log, c.txt and sub/x.txt.
struct Row {
    // Serves only as the trace label when a row fails; it is never run.
    const char* form;
    // May span lines in the table, since line ends become blanks before the run, so a line end
    // inside a quoted text would not survive either.
    const char* statements;
    // Each pair is a variable and its lines joined by '|', so "a1|a2" means two lines. Variables
    // left out are not checked, as with C in the CACHE row.
    std::vector<std::pair<const char*, const char*>> lines;
};

// Order matters: the FINDFILE rows list D as the fixture made it, so they must stay ahead of the
// EXPORT row, whose e.txt would also match "*.TXT". Where source and target are one variable, the
// result replaces what the operation leaves: REMOVE 2 FROM L TO L on x, y, z gives x|y, not z.
// With N = 2 as both count and target, the 2 is used first, then N becomes x|y and L keeps z.
const Row kRows[] = {
    {"EXAMINE ... INTO its source",
     R"(LIST L = "a1", "b", "a2", "a3", "c"; EXAMINE LIST(L) FIND "a*" INTO L COUNT N STATUS S;)",
     {{"L", "a1|a2|a3"}, {"N", "3"}, {"S", "OK"}}},
    {"EXAMINE ... INTO its FIND list",
     R"(LIST L = "a1", "b", "a2", "c"; LIST P = "a*", "c"; EXAMINE LIST(L) FIND LIST(P) INTO P;)",
     {{"P", "a1|a2|c"}}},
    {"EXAMINE ... COUNT its source",
     R"(LIST L = "a1", "b", "a2"; EXAMINE LIST(L) FIND "a*" COUNT L;)",
     {{"L", "2"}}},
    {"EXAMINE ... COUNT its FIND list",
     R"(LIST L = "a1", "b", "a2"; LIST P = "a*"; EXAMINE LIST(L) FIND LIST(P) COUNT P;)",
     {{"P", "2"}}},
    {"EXAMINE ... STATUS its source",
     R"(LIST L = "a1", "b", "a2"; EXAMINE LIST(L) FIND "a*" STATUS L COUNT N INTO E;)",
     {{"L", "OK"}, {"N", "2"}, {"E", "a1|a2"}}},
    {"FINDFILE into its SKIP list",
     R"(LIST F = "*.txt"; FINDFILE F = D SKIP LIST(F);)",
     {{"F", "b.log"}}},
    {"FINDFILE into its ONLY list",
     R"(LIST F = "*.TXT"; FINDFILE F = D ONLY LIST(F);)",
     {{"F", "a.txt|c.txt"}}},
    {"FINDFILE into its SKIPDIR list",
     R"(LIST F = "sub"; FINDFILE F = D RECURSIVE SKIPDIR LIST(F);)",
     {{"F", "a.txt|b.log|c.txt"}}},
    {"FINDFILE into its ONLYDIR list",
     R"(LIST F = "sub"; FINDFILE F = D RECURSIVE ONLYDIR LIST(F) SKIP "*.log";)",
     {{"F", "a.txt|c.txt|sub/x.txt"}}},
    {"FINDFILE OBJECTS into its ONLY list",
     R"(LIST F = "*.txt"; FINDFILE F = D OBJECTS ONLY LIST(F); OBJ GET F OBJECTS INTO C;
        N = LINES(C);)",
     {{"N", "2"}}},
    {"REMOVE ... TO the list", R"(LIST L = "x", "y", "z"; REMOVE 2 FROM L TO L;)", {{"L", "x|y"}}},
    {"REMOVEFIRST ... TO the list",
     R"(LIST L = "x", "y", "z"; REMOVEFIRST 2 FROM L TO L;)",
     {{"L", "x|y"}}},
    {"REMOVELAST ... TO the list",
     R"(LIST L = "x", "y", "z"; REMOVELAST 2 FROM L TO L;)",
     {{"L", "y|z"}}},
    {"REMOVELINE ... TO the list",
     R"(LIST L = "x", "y", "z"; REMOVELINE 2 FROM L TO L;)",
     {{"L", "y"}}},
    {"REMOVE ... TO the count",
     R"(LIST L = "x", "y", "z"; N = 2; REMOVE N FROM L TO N;)",
     {{"N", "x|y"}, {"L", "z"}}},
    {"EXEC ... OUTPUT its INPUT",
     R"(LIST L = "b", "a"; EXEC "sort" INPUT L OUTPUT L;)",
     {{"L", "a|b"}}},
    {"EXEC ... STATUS its INPUT",
     R"(LIST L = "b", "a"; EXEC "head -n 2" INPUT L OUTPUT O STATUS L;)",
     {{"O", "b|a"}, {"L", "0"}}},
    {"EXPORT ... STATUS its source",
     R"(LIST L = "x", "y"; EXPORT L TO D & "/e.txt" STATUS L; IMPORT M FROM D & "/e.txt";)",
     {{"M", "x|y"}, {"L", "OK"}}},
    {"APPEND LIST ... STATUS its source",
     R"(LIST L = "x", "y"; APPEND LIST L TO D & "/a.txt" STATUS L; IMPORT M FROM D & "/a.txt";)",
     {{"M", "x|y"}, {"L", "OK"}}},
    {"MASK SOURCE VAR ... STATUS its VAR",
     R"(LIST L = "one &v.", "two"; MASK "m" SOURCE VAR L STATUS L; N = MASKLINES("m");)",
     {{"N", "2"}, {"L", "OK"}}},
    {"MASK LOAD VAR ... STATUS its VAR",
     R"(MASK "m" CHANGE "v" TO "kept"; MASK "m" SAVE VAR L; MASK "m" CLEAR;
        MASK "m" SOURCE LINE "&v."; MASK "m" LOAD VAR L STATUS L; MASK "m" GENERATE VAR G;)",
     {{"G", "kept"}, {"L", "OK"}}},
    {"OBJ LOAD ... VAR ... STATUS its VAR",
     R"(OBJ CREATE O POOL "p" SET "f" TO "v"; OBJ SAVE POOL "p" TO VAR L;
        OBJ LOAD POOL "q" FROM VAR L STATUS L; OBJ GET POOL "q" OBJECTS INTO Q; N = LINES(Q);)",
     {{"N", "1"}, {"L", "OK"}}},
    {"REGISTRY SET FROM LIST ... STATUS its LIST",
     R"(K = "HKEY_CURRENT_USER\Software\Apart"; LIST L = "a", "b";
        REGISTRY SET K VALUE "m" FORMAT "MULTI_SZ" FROM LIST(L) STATUS L;
        REGISTRY GET K VALUE "m" INTO M;)",
     {{"M", "a|b"}, {"L", "OK"}}},
    {"CACHE GET ... TIME its name",
     R"(C = D & "/cache"; CACHE C PUT "record"; CACHE C GET R TIME C;)",
     {{"R", "record"}}},
    {"COMMON into one of its lists",
     R"(LIST A = "x", "y"; LIST B = "y"; COMMON A B TO A;)",
     {{"A", "y"}}},
    {"EXTRACT from itself", R"(LIST A = "x", "y"; EXTRACT A FROM A;)", {{"A", ""}}},
    {"ADDLAST LIST(...) TO the list",
     R"(LIST L = "x", "y"; ADDLAST LIST(L) TO L;)",
     {{"L", "x|y|x|y"}}},
    {"ADDFIRST LIST(...) TO the list",
     R"(LIST L = "x", "y"; ADDFIRST LIST(L) TO L;)",
     {{"L", "x|y|x|y"}}},
    {"LIST = its own lines",
     R"(LIST L = "x", "y"; LIST L = "a", LIST(L), LIST(L);)",
     {{"L", "a|x|y|x|y"}}},
    {"LIST = EXTRACT from itself",
     R"(LIST L = "x", "y", "z"; LIST L = EXTRACT 2 FROM L;)",
     {{"L", "x|y"}}},
    {"LIST = DIFFERENCE of itself",
     R"(LIST L = "x", "y"; LIST M = "y"; LIST L = DIFFERENCE L, M;)",
     {{"L", "x"}}},
    {"LIST = COMMON of itself",
     R"(LIST L = "x", "y"; LIST M = "y"; LIST L = COMMON L, M;)",
     {{"L", "y"}}},
    {"LIST = COLUMN of itself",
     R"(LIST L = "1", "2"; LIST M = "a", "b"; LIST L = COLUMN L, M;)",
     {{"L", "1a|2b"}}},
    {"LIST = GROUP of itself",
     R"(LIST L = "a 1", "b 2", "a 3"; LIST L = GROUP L BY 1 SUM 2;)",
     {{"L", "a;4;|b;2;"}}},
    {"MERGE ... TO VAR its source",
     R"(LIST A = "0001 a", "0003 c"; MERGE FROM VAR A TO VAR A STATUS S;)",
     {{"A", "0001 a|0003 c"}}},
    {"FOR over its own lines",
     R"(LIST L = "x", "y"; FOR L = LIST L; ADD L TO R; NEXT;)",
     {{"R", "x|y"}}},
    {"CHANGE VAR ... COUNT the variable",
     R"(LIST L = "xa", "y"; CHANGE "a" TO "b"; CHANGE VAR L COUNT L;)",
     {{"L", "1"}}},
    {"OBJ CREATE ... SET a field TO LIST(the id)",
     R"(LIST X = "v1", "v2"; OBJ CREATE X POOL "p" SET FIELD "f" TO LIST(X);
        OBJ GET X FIELD "f" INTO F;)",
     {{"F", "v1|v2"}}},
    {"OBJ FIND ... FIELD LIST(the result)",
     R"(OBJ CREATE A POOL "p" SET "name" TO "v1"; LIST R = "name";
        OBJ FIND R FIELD LIST(R) VALUE "v1" POOL "p"; SAME = R = A;)",
     {{"SAME", "TRUE"}}},
    {"GETQUOTED ... REST its text",
     R"(X = "a b c"; Y = GETQUOTED(X, REST X);)",
     {{"Y", "a"}, {"X", " b c"}}},
};

// Every test works on a registry of its own.
class ResultAmongInputs : public ::testing::Test {
protected:
    // The members are constructed before this body, so the interpreter already exists when the
    // registry variable is set; what matters is that it is set before the first Run.
    ResultAmongInputs() {
        // Must start empty: the APPEND LIST row adds x and y to this file and expects to import
        // exactly x|y.
        directory.Write("a.txt", "");
        directory.Write("b.log", "");
        directory.Write("c.txt", "");
        // The only file below the top level, so it shows whether the RECURSIVE rows apply their
        // lists: SKIPDIR "sub" must leave it out and ONLYDIR "sub" must give it.
        directory.Write("sub/x.txt", "");
        setenv("FRELK_REGISTRY", (registry.Root() + "/registry").c_str(), 1);
    }
    // Runs before the members are destroyed, so the variable stops naming the registry path while
    // that directory still exists.
    ~ResultAmongInputs() override { unsetenv("FRELK_REGISTRY"); }

    // Kept apart from the directory that D names, so that registry data cannot turn up in the
    // FINDFILE results.
    TempDirectory registry;

    TempDirectory directory;
    // Declared last and therefore destroyed first, while both directories still exist.
    InterpreterCoreScript script;
};

// A program that fails to run ends the whole test at that row, while a wrong variable is reported
// and the remaining rows still run.
TEST_F(ResultAmongInputs, TheResultIsGivenOnceEveryInputIsRead) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.form);
        // D is assigned anew for every row, because variables are not expected to last between
        // runs: the FOR row adds to R without clearing it and expects x|y, although the CACHE row
        // left "record" there.
        std::string statements = "D = \"" + directory.Root() + "\"; " + row.statements;
        std::replace(statements.begin(), statements.end(), '\n', ' ');
        ASSERT_EQ(script.Run(statements.c_str()), 0) << script.message.GetText();
        for (const auto& [variable, lines] : row.lines) {
            EXPECT_EQ(script.Lines(variable), lines) << variable;
        }
    }
}

}  // namespace
