#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"
#include "support/TempDirectory.h"

namespace {

// Which file statements stop the program when they fail: each script fails once and then
// logs; the result is the stop message in angle brackets, or R when the program went on.
TEST(FileStatementFailures, StopTheProgramOnlyWhereNoStatusOrAcceptIsGiven) {
    TempDirectory tree;
    tree.Write("full/a.txt", "a");
    tree.Write("file", "f");
    const std::string d = tree.Path();
    const struct {
        std::string script;
        std::string result;
    } cases[] = {
        {"MAKEDIR \"" + d + "file/sub\"; R = \"went on\";",
         "<Cannot create directory '" + d + "file/sub'>"},
        {"MAKEDIR \"" + d + "file/sub\" STATUS S; R = S;",
         "Cannot create directory '" + d + "file/sub'"},
        {"REMOVEDIR \"" + d + "full\"; R = \"went on\";", "<Directory not empty: '" + d + "full'>"},
        {"REMOVEDIR \"" + d + "full\" ACCEPT; R = \"went on\";", "went on"},
        {"DELETE \"" + d + "full\" ; R = \"went on\";", "went on"},
        {"COPY \"" + d + "none.txt\" TO \"" + d + "x.txt\"; R = \"went on\";",
         "<File '" + d + "none.txt' not found>"},
        {"COPY \"" + d + "none.txt\" TO \"" + d + "x.txt\" ACCEPT; R = \"went on\";", "went on"},
        {"IMPORT V FROM \"" + d + "none.txt\"; R = \"went on\";",
         "<No such file or directory: '" + d + "none.txt'>"},
        {"EXPORT V TO \"" + d + "no/x.txt\"; R = \"went on\";",
         "<No such file or directory: '" + d + "no/x.txt'>"},
        {"APPEND \"x\" TO \"" + d + "no/x.txt\"; R = \"went on\";", "went on"},
        {"RENAME \"" + d + "none\" TO \"" + d + "x\"; R = \"went on\";", "went on"},
        {"MOVE \"" + d + "none\" TO \"" + d + "x\"; R = \"went on\";", "went on"},
        {"EXAMINE \"" + d + "none\" FIND \"x\"; R = \"went on\";", "went on"},
        {"FILE \"h\" OPEN \"" + d + "none\"; R = \"went on\";", "went on"},
        {"CACHE \"" + d + "file\" PUT \"x\"; R = \"went on\";", "went on"},
    };
    InterpreterCoreScript script;
    for (const auto& [text, result] : cases) {
        EXPECT_EQ(script.Evaluate(text, "R"), result) << text;
    }
}

// A copy that cannot take the target's place leaves the target as it was and no new file
// behind, whether it copies whole or line by line.
TEST(FileStatementFailures, AFailedCopyLeavesTheTargetAndNoNewFile) {
    TempDirectory tree;
    tree.Write("source.txt", "new");
    tree.Write("target.txt/kept.txt", "old");
    InterpreterCoreScript script;
    const std::string d = tree.Path();
    const std::string copy = "COPY \"" + d + "source.txt\" TO \"" + d + "target.txt\"";
    const std::string run = copy + " STATUS S; " + copy + " TRIM STATUS S2; MOVE \"" + d +
                            "source.txt\" TO \"" + d + "target.txt\" REPLACE STATUS S3;";
    ASSERT_EQ(script.Run(run.c_str()), 0) << script.message.GetText();
    EXPECT_NE(std::string(script.Variable("S").GetText().GetText()), "OK");
    EXPECT_NE(std::string(script.Variable("S2").GetText().GetText()), "OK");
    EXPECT_NE(std::string(script.Variable("S3").GetText().GetText()), "OK");
    EXPECT_EQ(tree.Read("target.txt/kept.txt"), "old");
    EXPECT_EQ(tree.Read("source.txt"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.Root()), {}), 2);
}

}  // namespace
