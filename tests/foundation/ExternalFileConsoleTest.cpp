/*
 * Feeds text to a console piece by piece and checks where the assembled lines end up: on standard
 * output, in the OutputLine hook, in a log file and in the debug trace. Text without a line feed
 * stays pending until a later piece, a Flush or a ReadLine takes it. Echo, log and time stamps are
 * switched on the console itself, while the tracer is shared by the whole process.
 */
#include "foundation/ExternalFileConsole.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "foundation/DebugTracer.h"
#include "support/RedirectedStandardInput.h"
#include "support/TempDirectory.h"

namespace {

class RecordingConsole : public ExternalFileConsole {
public:
    // Flushes here because a base destructor no longer reaches this override, and lines is gone by
    // then.
    ~RecordingConsole() override { Flush(); }
    std::vector<std::string> lines;

protected:
    void OutputLine(const char* line) override { lines.emplace_back(line); }
};

TEST(ExternalFileConsole, AssemblesLinesAndEchoesThem) {
    RecordingConsole console;
    testing::internal::CaptureStdout();
    console << "abc";
    // Completes the pending "abc" to "abcdef"; "xy" has no line feed and waits for the Flush.
    console << "def\nxy";
    EXPECT_EQ(console.lines, std::vector<std::string>{"abcdef"});
    console.Flush();
    // The first line feed ends "42 ", the second ends a line with nothing in it, which still
    // counts as a line.
    console << 42L << ' ' << "\n\n";
    const std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.lines, (std::vector<std::string>{"abcdef", "xy", "42 ", ""}));
    EXPECT_EQ(echoed, "abcdef\nxy\n42 \n\n");

    console.SetEcho(false);
    testing::internal::CaptureStdout();
    console << "quiet\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(console.lines.back(), "quiet");
}

TEST(ExternalFileConsole, LogsEveryLineWithTimeStampsWhenAsked) {
    TempDirectory tree;
    RecordingConsole console;
    console.SetEcho(false);
    console.SetLogFileName(tree.Path("logs/run.log").c_str());
    console << "no directory yet\n";  // lost: the log cannot be opened
    tree.MakeDirectory("logs");
    console << "one\ntwo";
    console.Flush();
    EXPECT_EQ(tree.Read("logs/run.log"), "one\ntwo\n");

    console.SetTimeStamps(true);
    testing::internal::CaptureStdout();
    console.SetEcho(true);
    console << "stamped\n";
    const std::string echoed = testing::internal::GetCapturedStdout();
    // The last line feed is optional so that one pattern fits both the echo, which has it, and the
    // recorded line, which does not.
    const std::regex stamped("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d stamped\n?");
    EXPECT_TRUE(std::regex_match(echoed, stamped)) << echoed;
    EXPECT_TRUE(std::regex_match(console.lines.back(), stamped)) << console.lines.back();
    const std::string log = tree.Read("logs/run.log");
    // Skips the 8 bytes of "one\ntwo\n" logged before stamps were on.
    EXPECT_TRUE(std::regex_match(log.substr(8), stamped)) << log;
}

TEST(ExternalFileConsole, TrimsTheLogOnceADay) {
    TempDirectory tree;
    std::string old;
    for (int i = 0; i < 100; ++i) {
        old += "old line " + std::to_string(1000 + i) + "\n";  // 14 bytes
    }
    const std::string path = tree.Write("run.log", old);
    ExternalFileConsole console;
    console.SetEcho(false);
    console.SetLogFileName(path.c_str());
    console.SetLogSizeLimit(100);
    console << "new\n";
    // The last 100 bytes, from the first whole line on.
    const std::string trimmed = tree.Read("run.log");
    // With "new\n" the log has 1404 bytes, so the last 100 start at 1304, inside a line; the next
    // line starts at 1316, which leaves 1400 - 1316 = 84 old bytes.
    EXPECT_EQ(trimmed, old.substr(old.size() - 84) + "new\n");

    for (int i = 0; i < 20; ++i) {
        console << "more\n";
    }
    // The log grows from 88 to 188 bytes, past the limit, yet is not trimmed a second time.
    EXPECT_EQ(tree.Read("run.log").size(), trimmed.size() + 20 * 5);
}

TEST(ExternalFileConsole, TracesOutputLines) {
    TempDirectory tree;
    DebugTracer::Process().Activate(64, DebugTracer::kConsoleOutput);
    ExternalFileConsole console;
    console.SetEcho(false);
    console << "traced line\n";
    const std::string dump = tree.Path("trace.txt");
    DebugTracer::Process().Dump(dump.c_str(), false);
    DebugTracer::Process().Activate(64, 0);
    const std::string contents = tree.Read("trace.txt");
    char expected[64];
    std::snprintf(expected, sizeof expected, "%06d/", static_cast<int>(getpid()));
    EXPECT_NE(contents.find(expected), std::string::npos);
    EXPECT_NE(contents.find("  -----OUTPUT-----> traced line"), std::string::npos) << contents;
}

TEST(ExternalFileConsole, ReadsWholeInputLinesWithThePendingOutputAsPrompt) {
    const std::string longLine(5000, 'x');
    const auto input = RedirectedStandardInput::FromText("answer\n" + longLine + "\nlast");
    RecordingConsole console;
    testing::internal::CaptureStdout();
    console << "Name? ";
    TextString in;
    console.ReadLine(in);
    EXPECT_STREQ(in.GetText(), "answer");
    console.ReadLine(in);
    EXPECT_EQ(std::string(in.GetText()), longLine);
    // "last" ends with the input instead of a line feed and is still returned.
    console.ReadLine("Last: ", in, true, nullptr);
    EXPECT_STREQ(in.GetText(), "last");
    console.ReadLine(in);
    EXPECT_STREQ(in.GetText(), "");
    console.Flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Name? Last: ");
    EXPECT_TRUE(console.lines.empty()) << "a prompt is not an output line";
}

}  // namespace
