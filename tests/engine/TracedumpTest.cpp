#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/EngineTestSupport.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class TracedumpTest : public engine_test::EngineTest {
protected:
    // Runs the statement with the trace file named, which held "old trace" before.
    std::string TraceAfter(const std::string& statement) {
        WriteFile("trace.txt", "old trace\n");
        WriteFile("dump.frk", statement + "\n");
        EXPECT_EQ(
            engine->Execute(("-q #" + PathOf("trace.txt") + " @" + PathOf("dump.frk")).c_str()), 0);
        return ReadFile("trace.txt");
    }
};

// The end of a run appends what is left of the trace, so only TRACEDUMP without APPEND can
// remove the old content.
TEST_F(TracedumpTest, ReplacesTheTraceFileOrAppendsToIt) {
    const std::string replaced = TraceAfter("TRACEDUMP;");
    EXPECT_THAT(replaced, Not(HasSubstr("old trace")));
    EXPECT_THAT(replaced, HasSubstr("Main() start"));

    const std::string appended = TraceAfter("TRACEDUMP APPEND;");
    EXPECT_THAT(appended, StartsWith("old trace\n"));
    EXPECT_THAT(appended, HasSubstr("Main() start"));

    const std::string untouched = TraceAfter("LOG 1;");
    EXPECT_THAT(untouched, StartsWith("old trace\n"));
}

// Only a regular file is replaced: a link of the trace file's name stays, the trace goes on
// through it, and the run's output says why it was not replaced.
TEST_F(TracedumpTest, ATraceFileThatIsALinkStaysAndTheRunSaysWhy) {
    WriteFile("target.txt", "old trace\n");
    const std::string link = PathOf("trace.lnk");
    std::filesystem::create_symlink(PathOf("target.txt"), link);
    WriteFile("dump.frk", "TRACEDUMP;\n");
    EXPECT_EQ(engine->Execute(("-q #" + link + " @" + PathOf("dump.frk")).c_str()), 0);
    EXPECT_THAT(sink->Texts(),
                Contains("Trace file not replaced: " + link + " is a symbolic link"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_THAT(ReadFile("target.txt"), StartsWith("old trace\n"));
    EXPECT_THAT(ReadFile("target.txt"), HasSubstr("Main() start"));
}

TEST_F(TracedumpTest, WithoutTraceFileDoesNothing) {
    WriteFile("dump.frk", "TRACEDUMP; TRACEDUMP APPEND;\n");
    EXPECT_EQ(engine->Execute(("-q @" + PathOf("dump.frk")).c_str()), 0);
}

}  // namespace
