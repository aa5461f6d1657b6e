#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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
        // The kernel's files cannot be deleted, even by root.
        {"DELETE \"/proc/version\"; R = \"went on\";",
         "<Operation not permitted: '/proc/version'>"},
        {"DELETE \"/proc/version\" STATUS S; R = S;", "Operation not permitted: '/proc/version'"},
        {"DELETE \"/proc/version\" ACCEPT; R = \"went on\";", "went on"},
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

// A copy line by line reads its source (here a pipe the test feeds) before its new contents take
// the target's place. When the target has become a directory by then, the copy reports that it
// could not replace it instead of success.
TEST(FileStatementFailures, ACopyWhoseTargetCannotBeReplacedAtTheEndFails) {
    TempDirectory tree;
    const std::string source = tree.Path("lines");
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    const auto newFileBesideTarget = [&tree] {
        for (const auto& entry : std::filesystem::directory_iterator(tree.Root())) {
            if (entry.path().filename().string().starts_with("target.txt.tmp")) {
                return true;
            }
        }
        return false;
    };
    std::thread feeder([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto waitFor = [&deadline](const auto& ready) {
            while (!ready() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        int pipe = -1;
        waitFor([&] { return (pipe = ::open(source.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
        waitFor(newFileBesideTarget);
        tree.Write("target.txt/kept.txt", "old");
        if (pipe >= 0) {
            EXPECT_EQ(::write(pipe, "line\n", 5), 5);
            ::close(pipe);
        }
    });
    InterpreterCoreScript script;
    const std::string run =
        "COPY \"" + source + "\" TO \"" + tree.Path("target.txt") + "\" TRIM STATUS S;";
    const int result = script.Run(run.c_str());
    feeder.join();
    ASSERT_EQ(result, 0) << script.message.GetText();
    EXPECT_EQ(std::string(script.Variable("S").GetText().GetText()),
              "Is a directory: '" + tree.Path("target.txt") + "'");
    EXPECT_EQ(tree.Read("target.txt/kept.txt"), "old");
    EXPECT_FALSE(newFileBesideTarget());
}

}  // namespace
