/*
 * Turns control file text into a loaded document and checks the command line that is built from it
 * for the engine. The same loading serves the about text, which gathers the entries, the engine's
 * information and the program's own. Quoting is checked by itself as well, because paths with
 * blanks or quotes depend on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FrelkBuildInfo.h"
#include "frelkapp/RecordingControlFileHost.h"
#include "programs/windowed/frelkapp/ApplicationAboutText.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/EngineCommandLine.h"
#include "programs/windowed/frelkapp/HostTrace.h"
#include "support/TempDirectory.h"

namespace {

class EngineCommandLineTest : public ::testing::Test {
protected:
    // The command line of the control file's first entry.
    std::string CommandLine(const std::string& lines, const HostTrace& trace = HostTrace()) {
        document.LoadControlFile(directory.Write("app.ctl", lines));
        // at() throws when the file gave no entry, which fails the test cleanly.
        return BuildEngineCommandLine(document, *document.GetEntries().at(0), trace);
    }

    TempDirectory directory;
    RecordingControlFileHost host;
    CFrelkAppDoc document{host};
};

TEST_F(EngineCommandLineTest, FollowsTheControlFile) {
    HostTrace tracing;
    tracing.mask = 0x10;
    // The option -z carries this text as it stands; the numeric mask only decides whether tracing
    // is on.
    tracing.flagsText = "0010";
    tracing.fileName = "/tmp/t.trc";
    // Without MAXLOGSIZE the limit is 300000; 0 or a text that is no number leaves -m out. ARG
    // comes last and unquoted, so the script's own arguments pass through unchanged.
    const struct {
        const char* lines;
        HostTrace trace;
        const char* commandLine;
    } cases[] = {
        {"SCRIPT=/s.frk\n", {}, "-w -m 300000 @\"/s.frk\""},
        {"MAXLOGSIZE=0\nSCRIPT=/s.frk\n", {}, "-w @\"/s.frk\""},
        {"MAXLOGSIZE=abc\nSCRIPT=/s.frk\n", {}, "-w @\"/s.frk\""},
        {"LOGCLEAR=true\nQUIET=TRUE\nLOGFILE=/l og\nSCRIPT=/s.frk\nCD=/w d\nINCLUDE=/inc\n"
         "ARG=-v a=1 LOG 1;\n",
         {},
         "-w -c -q -m 300000 -f \"/w d\" -g\"/inc\" +\"/l og\" @\"/s.frk\" -v a=1 LOG 1;"},
        {"SCRIPT=/say \"hi\".frk\n", {}, "-w -m 300000 @\"/say \"\"hi\"\".frk\""},
        {"MAXLOGSIZE=0\nLOGFILE=/l\nSCRIPT=/s.frk\n", tracing,
         "-w -z 0010 +\"/l\" #\"/tmp/t.trc\" @\"/s.frk\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandLine(c.lines, c.trace), c.commandLine) << c.lines;
    }
}

TEST_F(EngineCommandLineTest, ATraceFileWithoutMaskTracesNothing) {
    HostTrace trace;
    trace.fileName = "/tmp/t.trc";
    // The mask keeps its default, so neither -z nor the trace file appears.
    EXPECT_EQ(CommandLine("MAXLOGSIZE=0\nSCRIPT=/s.frk\n", trace), "-w @\"/s.frk\"");
}

TEST(QuoteAlways, QuotesEveryTextAndDoublesInnerQuotes) {
    // Even an empty text gets its quotes, so it keeps its place as an argument.
    EXPECT_EQ(QuoteAlways(""), "\"\"");
    EXPECT_EQ(QuoteAlways("word"), "\"word\"");
    EXPECT_EQ(QuoteAlways("a\"b"), "\"a\"\"b\"");
}

TEST_F(EngineCommandLineTest, TheAboutTextListsEveryEntryAndTheProgram) {
    // Called for the loading alone. The file holds a backslash and a letter, which the about text
    // turns into a line break or a tab. Invisible and inactive entries are listed too.
    CommandLine(
        "TITLE=Tools\nABOUT=Line one\\nLine\\ttwo\nSCRIPT=/a/first.frk\nINVISIBLE=TRUE\n"
        "SCRIPT=/a/second.frk\nNAME=Second\nINACTIVE=TRUE\n");
    // Only this entry has information, so only its section shows that heading.
    document.GetEntries()[1]->SetApplicationInformation("\r\nApp V1");
    const std::string separator = "\r\n" + std::string(80, '-');
    const std::string expected =
        "Line one\nLine\ttwo" + separator + "\r\nfirst\r\nScript: " + "/a/first.frk" + separator +
        "\r\nSecond\r\nScript: /a/second.frk" + "\r\nApplication information:\r\nApp V1" +
        separator + "\r\nFrelkDll V9" + separator + "\r\nFrelkApp V" + kFrelkVersion +
        "\r\nCompiled: " + kFrelkBuildTime;
    const std::string text = ApplicationAboutText(document, "\r\nFrelkDll V9");
    // Compares just the beginning; of the lines that follow, only the author's presence is
    // checked.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find("\r\nAuthor: "), std::string::npos);
    EXPECT_EQ(ApplicationAboutTitle(document), "Tools");
    CommandLine("TITLE=\nSCRIPT=/s.frk\n");
    EXPECT_EQ(ApplicationAboutTitle(document), "FrelkApp");
}

}  // namespace
