// The Language object through whole runs of the engine: loading the statements and the script
// with its include files, running, listing and stopping the program.
#include "engine/Language.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineApp.h"
#include "engine/EngineTestSupport.h"

namespace engine_test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

// Runs within one test share the engine and the sink, so written lines pile up there; RunQuietly
// hands back just those of its own run, while tests that need line types or a run of their own
// read the sink directly.
class LanguageTest : public EngineTest {
protected:
    // Runs the command line quietly; the lines the run wrote.
    std::vector<std::string> RunQuietly(const std::string& commandLine, int32_t expectedCode = 0) {
        // The count marks where this run's lines begin: with 2 lines before and 5 after it, the
        // first 2 are erased and 3 are returned.
        const size_t before = sink->Texts().size();
        // A wrong exit code is reported without ending the test, and the lines still come back;
        // callers that index them therefore check the size first.
        EXPECT_EQ(engine->Execute(("-q " + commandLine).c_str()), expectedCode) << commandLine;
        std::vector<std::string> lines = sink->Texts();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
        return lines;
    }
};

// The script is named first on the command line and still runs second, so the order follows the
// kind of argument and not its position.
TEST_F(LanguageTest, CommandLineStatementsRunBeforeTheScriptFile) {
    WriteFile("main.frk", "LOG \"from the file\";\n");
    EXPECT_THAT(RunQuietly("@" + PathOf("main.frk") + " LOG \"from the command line\";"),
                ElementsAre("from the command line", "from the file"));
}

TEST_F(LanguageTest, IncludedFilesAreReadInPlaceFromTheIncludeDirectory) {
    // The directive is tried indented with a quoted name holding a blank, then in upper case with
    // a bare name. The closing "after" shows that reading returns to the including file once both
    // levels are done.
    WriteFile("main.frk",
              "* a comment\n"
              "\n"
              "LOG \"main\";\n"
              "   #include \"part one.frk\"\n"
              "\tLOG \"after\";\n");
    WriteFile("part one.frk", "LOG \"part\";\n#INCLUDE inner.frk\n");
    WriteFile("inner.frk", "LOG \"inner\";\n");
    EXPECT_THAT(RunQuietly("-g " + directory.Root() + " @" + PathOf("main.frk")),
                ElementsAre("main", "part", "inner", "after"));
}

// Editors on other systems start files with a UTF-8 byte-order mark; it is no part of the text.
TEST_F(LanguageTest, ByteOrderMarksBeforeScriptsAndIncludedFilesArePassedOver) {
    const std::string mark = "\xEF\xBB\xBF";
    // The mark stands directly before an asterisk that opens a comment only in the first column.
    // Were the mark kept as text, the line would be read as a statement and the load would fail.
    WriteFile("main.frk", mark + "* a comment\nLOG \"main\";\n#include part.frk\n");
    WriteFile("part.frk", mark + "LOG \"part\";\n");
    // A file holding nothing but the mark counts as an empty script, so the run below has just the
    // command line's statement to execute.
    WriteFile("marked.frk", mark);
    EXPECT_THAT(RunQuietly("-g " + directory.Root() + " @" + PathOf("main.frk")),
                ElementsAre("main", "part"));
    EXPECT_THAT(RunQuietly("@" + PathOf("marked.frk") + " LOG \"x\";"), ElementsAre("x"));
}

// After an optional include the program sets INCLUDED to whether the file was read.
TEST_F(LanguageTest, OptionalIncludeTellsWhetherTheFileWasRead) {
    WriteFile("present.frk", "LOG \"present\";\n");
    WriteFile("main.frk",
              "#include present.frk optional\n"
              "#include missing.frk OPTIONAL\n");
    // With -d the generated steps are listed instead of executed, which shows the assignments to
    // INCLUDED directly.
    const std::vector<std::string> listing =
        RunQuietly("-d -g " + directory.Root() + " @" + PathOf("main.frk"));
    // The first three lines of the listing are skipped and the next eight taken; a change in the
    // number of heading lines shifts this slice.
    const std::vector<std::string> steps(listing.begin() + 3, listing.begin() + 11);
    // Two steps come from present.frk, three set INCLUDED to TRUE and three set it to FALSE. The
    // missing file adds no step beyond its own assignment.
    EXPECT_THAT(steps, ElementsAre("Push type 2 constant 'present' on stack", "LogAction",
                                   "Push var 'INCLUDED' on stack", "TrueAction", "AssignAction",
                                   "Push var 'INCLUDED' on stack", "FalseAction", "AssignAction"));
}

TEST_F(LanguageTest, LoadErrorsNameTheFileAndTheLineWhereTheyOccur) {
    WriteFile("main.frk", "LOG \"main\";\n#include nested.frk\n");
    WriteFile("nested.frk", "* comment\n  * indented asterisks are no comment\n");
    const std::vector<std::string> lines =
        RunQuietly("-g " + directory.Root() + " @" + PathOf("main.frk"), 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Load error in Frelk Source Language File:");
    EXPECT_EQ(lines[1], "     filename: nested.frk");
    EXPECT_THAT(lines[2], testing::StartsWith("     message:  "));
    EXPECT_EQ(lines[3], "     in line 2: * indented asterisks are no comment");
}

TEST_F(LanguageTest, FilesThatCannotBeReadOrIncludeThemselvesAreLoadErrors) {
    WriteFile("self.frk", "LOG \"once\";\n#include " + PathOf("loop.frk") + "\n");
    WriteFile("loop.frk", "#include " + PathOf("self.frk") + "\n");
    const std::vector<std::string> cycle = RunQuietly("@" + PathOf("self.frk"), 1);
    ASSERT_EQ(cycle.size(), 4u);
    EXPECT_EQ(cycle[1], "     filename: " + PathOf("self.frk"));
    EXPECT_EQ(cycle[2], "     message:  #INCLUDE of a file that is already being read");
    EXPECT_EQ(cycle[3],
              "     in line 1 of " + PathOf("loop.frk") + ": #include " + PathOf("self.frk"));

    // chain0 to chain99 each include the next one, and chain100 is not written. A nesting limit
    // that was not reached in time would show up as a missing file instead of the message expected
    // below.
    for (int i = 0; i < 100; ++i) {
        WriteFile("chain" + std::to_string(i) + ".frk",
                  "#include " + PathOf("chain" + std::to_string(i + 1) + ".frk") + "\n");
    }
    const std::vector<std::string> deep = RunQuietly("@" + PathOf("chain0.frk"), 1);
    ASSERT_EQ(deep.size(), 4u);
    EXPECT_EQ(deep[2], "     message:  Too many nested #INCLUDE files");
    // Only the start of the name is compared, so the test does not fix the exact depth of the
    // limit.
    EXPECT_THAT(deep[3], testing::StartsWith("     in line 1 of " + PathOf("chain")));

    // A missing file names the line that includes it and the file that line stands in.
    WriteFile("outer.frk", "#include part.frk\n");
    WriteFile("part.frk", "LOG \"part\";\n#include no_such.frk\n");
    const std::vector<std::string> nested =
        RunQuietly("-g " + directory.Root() + " @" + PathOf("outer.frk"), 1);
    ASSERT_EQ(nested.size(), 4u);
    // The missing file is reported with the include directory in front, whereas the including file
    // appears as its own directive wrote it.
    EXPECT_EQ(nested[1], "     filename: " + PathOf("no_such.frk"));
    EXPECT_EQ(nested[3], "     in line 2 of part.frk: #include no_such.frk");

    // The script itself has no including line.
    const std::vector<std::string> missing = RunQuietly("@" + PathOf("missing.frk"), 1);
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_THAT(missing[1], HasSubstr("missing.frk"));
}

TEST_F(LanguageTest, DebugListsTheProgramWithoutRunningIt) {
    const std::vector<std::string> lines = RunQuietly("-d LOG \"not run\";");
    EXPECT_THAT(lines, testing::Contains("----- Internally generated program: ----------"));
    EXPECT_THAT(lines, testing::Contains("LogAction"));
    // Contains compares whole lines, so this rules out a logged line "not run" while the listing
    // may still show that text inside a longer line.
    EXPECT_THAT(lines, testing::Not(testing::Contains("not run")));
    EXPECT_EQ(lines[lines.size() - 2], "DEBUG mode - program not executed");
}

TEST_F(LanguageTest, SyntaxCheckLoadsWithoutRunning) {
    // A valid program yields exit code 0 and no lines at all; LOG without an expression yields
    // code 1 and the load error.
    EXPECT_THAT(RunQuietly("-x LOG \"not run\";"), testing::IsEmpty());
    EXPECT_THAT(RunQuietly("-x LOG;", 1),
                testing::Contains("Load error in Frelk Source Language File:"));
}

// A stop that came before the run, even before the program was loaded, refuses the run with
// the stop's message.
TEST_F(LanguageTest, RunAfterAStopRequestRunsNothingAndSaysWhy) {
    // Each pass builds its own EngineApp, so the stop requested in the first pass cannot reach the
    // second.
    for (const bool beforeLoad : {false, true}) {
        EngineApp application(*engine);
        Language& language = application.GetLanguage();
        TextString error;
        ASSERT_TRUE(language.DefineGrammar(error)) << error.GetText();
        if (beforeLoad) {
            language.StopProgram(4, "*CONSOLE INTERRUPT*");
        }
        // When the stop came first, loading must keep it: a Load that dropped the request would
        // let Run start and log "never".
        language.Load("", "LOG \"never\";");
        if (!beforeLoad) {
            language.StopProgram(1, "stopped early");
        }
        EXPECT_FALSE(language.Run(0, error, false));
        EXPECT_STREQ(error.GetText(), beforeLoad ? "*CONSOLE INTERRUPT*" : "stopped early");
        EXPECT_TRUE(language.WaitForStop());
    }
    EXPECT_THAT(sink->Texts(), testing::IsEmpty());
}

TEST_F(LanguageTest, CancelFromAnotherThreadEndsAnEndlessRun) {
    // The cancel waits for the first logged line, so it meets a program that is already running
    // and not one still being loaded.
    std::thread canceller([this] {
        ASSERT_TRUE(sink->WaitForLine("looping", 10s));
        engine->CancelExecution();
    });
    const auto start = std::chrono::steady_clock::now();
    // IF FALSE never reaches STOP, so the loop has no end of its own and only the cancel can make
    // Execute return.
    const int32_t code = engine->Execute(
        ("-q +" + PathOf("run.log") + " LOG \"looping\"; WHILE TRUE; IF FALSE THEN STOP; WEND;")
            .c_str());
    // A std::thread that is still joinable when destroyed terminates the process, so the join
    // comes before the checks.
    canceller.join();
    EXPECT_EQ(code, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
    // The interruption is written to the log file after the program's own line, while the sink
    // receives only "looping".
    EXPECT_EQ(ReadFile("run.log"), "looping\nPROGRAM INTERRUPTED: Cancelled by user\n");
    EXPECT_THAT(sink->Texts(), ElementsAre("looping"));
}

TEST_F(LanguageTest, LogLinesCarryTheirMessageType) {
    // No keyword gives type 0, NOTE 1, SUCCESS 2 and ERROR 3. With two keywords the result is 2
    // for SUCCESS NOTE and 3 for ERROR SUCCESS, in both cases the first written and also the
    // higher.
    RunQuietly("LOG \"n\" NOTE; LOG \"plain\"; LOG \"s\" SUCCESS NOTE; LOG \"e\" ERROR SUCCESS;");
    std::vector<std::string> typed;
    for (const LogSink::Line& line : sink->Lines()) {
        typed.push_back(line.text + ":" + std::to_string(line.type));
    }
    EXPECT_THAT(typed, ElementsAre("n:1", "plain:0", "s:2", "e:3"));
}

TEST_F(LanguageTest, ProductInformationFunctions) {
    WriteFile("main.frk",
              "LOG FRELKVERSION;\n"
              "LOG FRELKCOPYRIGHT;\n"
              "LOG FRELKEMAIL;\n"
              "LOG FRELKAUTHOR;\n"
              "LOG FRELKAPPLICATION;\n");
    // The command line's statement runs first, which puts the varying build time in lines[0] and
    // leaves the five fixed lines of the script together behind it.
    const std::vector<std::string> lines =
        RunQuietly("@" + PathOf("main.frk") + " LOG FRELKCOMPILED;");
    ASSERT_EQ(lines.size(), 6u);
    // Only the shape can be checked, since the value changes with the build; a one-digit day may
    // be padded with a blank.
    EXPECT_THAT(lines[0], testing::MatchesRegex("[A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4} [0-9:]{8}"));
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.end()),
                ElementsAre("4.4", "(C) Frelk developers", "developers@frelk.invalid",
                            "Frelk developers (E-mail: developers@frelk.invalid)", "FALSE"));
}

}  // namespace
}  // namespace engine_test
