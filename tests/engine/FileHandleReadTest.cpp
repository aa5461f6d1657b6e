#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"
#include "support/TempDirectory.h"

namespace {

// READ leaves in its variable the line it took and nothing else, an empty value for an empty
// line and at the end of the file; the handle is the same whatever the case and blanks of its
// name.
TEST(FileHandleRead, TheVariableHoldsExactlyTheLineTaken) {
    TempDirectory tree;
    tree.Write("in.txt", "a\n\nb\n");
    std::string script = "LIST V = \"x\", \"y\"; T = \"\"; FILE \"in\" OPEN \"";
    script.append(tree.Path());
    script.append("in.txt\"; FOR K = 1 TO 4; FILE \" In\" READ V STATUS S; ");
    script.append("T = T & LINES(V) & \"[\" & V & \"]\" & S & \" \"; NEXT;");
    InterpreterCoreScript interpreter;
    EXPECT_EQ(interpreter.Evaluate(script, "T"), "1[a]OK 0[]OK 1[b]OK 0[]EOF ");
}

}  // namespace
