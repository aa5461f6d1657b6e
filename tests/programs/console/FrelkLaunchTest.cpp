/*
 * Starts the launcher as a child process with small commands and compares what it prints and
 * returns. The command's output comes first and the end marker after it, while the exit code
 * carries the command's result. A command that cannot start yields the error marker and a reason
 * ahead of the end marker.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

const std::string kLauncher = FRELK_LAUNCH_PROGRAM;
// The leading line break puts the marker on its own line even when the output lacks a final one,
// as with "x" below.
const std::string kEndMarker = "\n@@@EXECPROGRAM@EOF@MARKER\n";
const std::string kErrorMarker = "@@@EXECPROGRAM@ERROR@MARKER\n";

TEST(FrelkLaunchTest, EndMarkerFollowsOutputAndExitCodeIsTheCommands) {
    TempDirectory directory;
    const ProgramRun run =
        RunProgram(directory, kLauncher, {"FrelkLaunch", "sh", "-c", "printf x; exit 3"});
    EXPECT_EQ(run.out, "x" + kEndMarker);
    EXPECT_EQ(run.exitCode, 3);

    const ProgramRun success = RunProgram(directory, kLauncher, {"FrelkLaunch", "true"});
    EXPECT_EQ(success.out, kEndMarker);
    EXPECT_EQ(success.exitCode, 0);
}

TEST(FrelkLaunchTest, SignalDeathExitsWith128PlusSignal) {
    TempDirectory directory;
    // $$ is the shell's own process id, so the shell dies of SIGTERM, number 15, and the launcher
    // returns 143.
    const ProgramRun run =
        RunProgram(directory, kLauncher, {"FrelkLaunch", "sh", "-c", "kill -TERM $$"});
    EXPECT_EQ(run.out, kEndMarker);
    EXPECT_EQ(run.exitCode, 128 + 15);
}

TEST(FrelkLaunchTest, CommandSharesTheLaunchersStandardHandles) {
    TempDirectory directory;
    const std::string input = directory.Write("input", "from stdin");
    const ProgramRun run =
        RunProgram(directory, kLauncher, {"FrelkLaunch", "sh", "-c", "cat; echo oops >&2"}, input);
    EXPECT_EQ(run.out, "from stdin" + kEndMarker);
    EXPECT_EQ(run.err, "oops\n");
}

TEST(FrelkLaunchTest, ArgumentsReachTheCommandUnchanged) {
    TempDirectory directory;
    // printf repeats its format for each remaining argument, so every one gets its own brackets:
    // the empty one shows as [], and a split at a blank would add a pair.
    const ProgramRun run =
        RunProgram(directory, kLauncher,
                   {"FrelkLaunch", "printf", "[%s]", "a b", "x\"y", "", "c\\d", "\"q\"", "tab\t"});
    EXPECT_EQ(run.out, "[a b][x\"y][][c\\d][\"q\"][tab\t]" + kEndMarker);
}

TEST(FrelkLaunchTest, QuotedLauncherPathWithBlanksIsRemovedWhole) {
    TempDirectory directory;
    // Were the name cut at its first blank, "tools/FrelkLaunch" would be taken for the command.
    const ProgramRun run =
        RunProgram(directory, kLauncher, {"/opt/my tools/FrelkLaunch", "printf", "ok"});
    EXPECT_EQ(run.out, "ok" + kEndMarker);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(FrelkLaunchTest, CommandThatCannotStartGivesErrorMarkerAndReason) {
    TempDirectory directory;
    const ProgramRun missing =
        RunProgram(directory, kLauncher, {"FrelkLaunch", directory.Path("no-such-program"), "arg"});
    EXPECT_EQ(missing.out, kErrorMarker + "No such file or directory" + kEndMarker);
    EXPECT_EQ(missing.exitCode, 1);

    const ProgramRun empty = RunProgram(directory, kLauncher, {"FrelkLaunch"});
    EXPECT_EQ(empty.out, kErrorMarker + "Invalid argument" + kEndMarker);
    EXPECT_EQ(empty.exitCode, 1);
}

}  // namespace
