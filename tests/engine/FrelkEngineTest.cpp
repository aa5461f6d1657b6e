// The engine object and its runner, as far as a run gets without executing a script: the
// command line, the banner and usage texts, the output routes and the host interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "engine/Frelk.h"
#include "engine/ScriptFileReader.h"
#include "foundation/TextItem.h"
#include "language/Action.h"
#include "platform/dispatch/DispatchDriver.h"

namespace engine_test {
namespace {

using platform::Variant;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;

// Runs the engine with whole command lines and through its dispatch members, then compares what
// comes out as events, on standard output and in the log and trace files. The engine, sink and
// directory come from the EngineTest fixture, and a run answers 0 for success and 1 for failure.
// The sink keeps its lines across the runs of one test, so a later run is judged by what it adds.
// The WinHost tests need no run: they fill the exchange lists directly and take lines or give
// answers through the dispatch members, in one case from a host object called during the event.
const char* const kBannerVersionLine = "Frelk Version: 4.4, Compiled: ";
const char* const kCopyrightLine =
    "Copyright: (C) Frelk developers (E-mail: developers@frelk.invalid)";
const char* const kAuthorLine = "Author: Frelk developers (E-mail: developers@frelk.invalid)";
const char* const kRule = "---------------------------------------------------------------------";

using FrelkEngineTest = EngineTest;

TEST_F(FrelkEngineTest, EmptyCommandLineWritesBannerUsageAndEndMessageAndSucceeds) {
    platform::DispatchDriver driver(engine);
    // The 7 is a marker: the 0 expected below can only come from the call writing its return code
    // back into the second argument.
    Variant arguments[] = {Variant(""), Variant(int32_t{7})};
    driver.InvokeMethod(Frelk::kExecute, arguments);
    EXPECT_EQ(arguments[1].AsI4(), 0);

    const std::vector<std::string> lines = sink->Texts();
    // 3 banner lines, 25 usage lines (indexes 3 to 27) and the end message make 29. The check is
    // an ASSERT because the fixed indexes below would run past a shorter list.
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_THAT(lines[0], testing::StartsWith(kBannerVersionLine));
    EXPECT_EQ(lines[1], kCopyrightLine);
    EXPECT_EQ(lines[2], kAuthorLine);
    EXPECT_EQ(lines[3], "Call the program like this:");
    EXPECT_EQ(lines[4],
              "   Frelk -h -w -p -d -z traceflags #tracefile -q -n -c -m logsize -b -a -x "
              "-f currentdir -g includedir -u userparm -v p=value @filename +logfile progstmts");
    EXPECT_EQ(lines[5], "where:");
    EXPECT_EQ(lines[6], "    -h .... Help, print a description of the options and arguments");
    EXPECT_EQ(lines[10], "    -z traceflags .... Hex mask of active traces. Default is FFFFFFFF");
    EXPECT_EQ(lines[13],
              "    -n .... No-log mode, log lines are not passed on to a host program (Frelk still "
              "writes them to the console, and the log file still gets them)");
    EXPECT_EQ(lines[22],
              "    -v p=value .... Set named parameter returned by USERPARM(\"p\") function");
    EXPECT_EQ(lines[25],
              "    progstmts .... Program statements to execute before reading the file");
    EXPECT_EQ(lines[26], "Note: There can be any number of -v options.");
    EXPECT_EQ(lines[27], kRule);
    // The time differs from run to run, so its form is checked; MatchesRegex must match the whole
    // line, which also rules out trailing text.
    EXPECT_THAT(lines[28], MatchesRegex("End of Frelk execution at "
                                        "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

// A procedure that throws ends the run as a failure reported in its log; the host sees the
// return code, never the exception.
TEST_F(FrelkEngineTest, AnExceptionLeavingARunFailsIt) {
    class ThrowingAction : public Action {
    public:
        ThrowingAction() : Action("LogAction") {}
        void Perform(ActionEnvironment& /*environment*/) override {
            throw std::runtime_error("thrown by a statement");
        }
    };
    // A null answer leaves the grammar's own class in place, so the throwing action stands in for
    // LogAction alone.
    engine->SetGrammarStandIns([](ActionClassId id) -> std::unique_ptr<Action> {
        if (id != ActionClassId::LogAction) {
            return nullptr;
        }
        return std::make_unique<ThrowingAction>();
    });
    EXPECT_EQ(engine->Execute("-q LOG \"x\";"), 1);
    EXPECT_THAT(sink->Texts(), testing::Contains("PROGRAM INTERRUPTED: thrown by a statement"));
    engine->SetGrammarStandIns(nullptr);
    EXPECT_EQ(engine->Execute("-q LOG \"x\";"), 0);
}

TEST_F(FrelkEngineTest, IllegalCommandLinesFailWithTheirErrorAndTheUsage) {
    // The cases fix several rules of the parser. Option letters match in either case, since -Q
    // repeats -q. The word after -m is taken as its value even when it starts with a minus sign,
    // as -5 does. 2147483648 is one more than the largest signed 32-bit number.
    const struct {
        const char* commandLine;
        const char* error;
    } cases[] = {
        {"-y", "Illegal option starting with: -y"},
        {"-q -Q", "Option specified more than once: -Q"},
        {"-v name", "Missing equal sign in -v option."},
        {"-m abc", "Illegal number in -m option: abc"},
        {"-m 100k", "Illegal number in -m option: 100k"},
        {"-m -5", "Illegal number in -m option: -5"},
        // A limit the log cannot keep is refused, never cut to what it can.
        {"-m 2147483648", "Illegal number in -m option: 2147483648"},
        {"-m 1.5", "Illegal number in -m option: 1.5"},
        // An empty value is no number: the log would never be cut.
        {"-m \"\"", "Illegal number in -m option: "},
    };
    for (const auto& c : cases) {
        // A new engine and sink for each case make lines[0] the first line of that case. The
        // module is declared before the engine built on it and is therefore destroyed after it.
        platform::ComponentModule caseModule;
        auto caseEngine = platform::MakeRef<Frelk>(caseModule);
        auto caseSink = platform::MakeRef<LogSink>();
        uint32_t cookie = 0;
        caseEngine->Advise(caseSink, cookie);
        EXPECT_EQ(caseEngine->Execute(c.commandLine), 1) << c.commandLine;
        const std::vector<std::string> lines = caseSink->Texts();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], std::string("Error: illegal options specified: ") + c.error);
        EXPECT_EQ(lines[1], "Call the program like this:");
        // The searched words are part of the "End of Frelk execution at" line, so this shows that
        // a refused command line ends without that message.
        for (const std::string& line : lines) {
            EXPECT_THAT(line, testing::Not(HasSubstr("execution at"))) << c.commandLine;
        }
    }
}

TEST_F(FrelkEngineTest, AboutShowsTheBannerOnlyAndQuietSilencesIt) {
    EXPECT_EQ(engine->Execute("-a"), 0);
    const std::vector<std::string> lines = sink->Texts();
    // The option leaves out the usage text and the end message, which the empty command line
    // writes as well.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], kAuthorLine);

    EXPECT_EQ(engine->Execute("-q -a"), 0);
    // The count still includes the 3 lines of the first run, so an unchanged 3 means that the
    // quiet run added none.
    EXPECT_EQ(sink->Texts().size(), 3u);
}

TEST_F(FrelkEngineTest, ConsoleIoModeWritesToStandardOutputInsteadOfEvents) {
    // The mode is set before the run, and the capture starts just before it too, so that the
    // banner lands in the captured text.
    engine->ConsoleIoMode();
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->Execute("-a"), 0);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr(kBannerVersionLine));
    EXPECT_THAT(output, HasSubstr(std::string(kAuthorLine) + "\n"));
    // The sink is still connected; its empty list shows that console output replaces the events
    // and does not merely double them.
    EXPECT_THAT(sink->Texts(), IsEmpty());
}

TEST_F(FrelkEngineTest, LogFileReceivesTheLinesAlsoWithoutEvents) {
    const std::string log = PathOf("run.log");
    // -n keeps the lines from the sink while the plus sign names the log file, so the two routes
    // are told apart in one run.
    EXPECT_EQ(engine->Execute(("-n -a +" + log).c_str()), 0);
    EXPECT_THAT(sink->Texts(), IsEmpty());
    EXPECT_THAT(ReadFile("run.log"), testing::StartsWith(kBannerVersionLine));
    EXPECT_THAT(ReadFile("run.log"), testing::EndsWith(std::string(kAuthorLine) + "\n"));
}

TEST_F(FrelkEngineTest, LogSizeOptionCutsTheLogFile) {
    // The file starts with 2001 bytes, far above the limit of 100 given to the run.
    WriteFile("big.log", std::string(2000, 'x') + "\n");
    EXPECT_EQ(engine->Execute(("-n -a -m 100 +" + PathOf("big.log")).c_str()), 0);
    const std::string log = ReadFile("big.log");
    EXPECT_LT(log.size(), 400u);
    EXPECT_THAT(log, testing::EndsWith(std::string(kAuthorLine) + "\n"));
}

TEST_F(FrelkEngineTest, ClearLogReplacesTheNamedFileOnly) {
    WriteFile("old.log", "old line\n");
    WriteFile("other.log", "other\n");
    EXPECT_EQ(engine->Execute(("-n -a +" + PathOf("old.log")).c_str()), 0);
    // Without -c the run appends: the old line stays in front and the banner follows it.
    EXPECT_THAT(ReadFile("old.log"), testing::StartsWith("old line\nFrelk Version"));

    EXPECT_EQ(engine->Execute(("-c -n -a +" + PathOf("old.log")).c_str()), 0);
    EXPECT_THAT(ReadFile("old.log"), testing::StartsWith(kBannerVersionLine));

    // A log name with wildcards names one file; it is no pattern for the files to remove.
    EXPECT_EQ(engine->Execute(("-c -n -a +" + PathOf("*.log")).c_str()), 0);
    EXPECT_EQ(ReadFile("other.log"), "other\n");
    EXPECT_THAT(ReadFile("old.log"), testing::StartsWith(kBannerVersionLine));
    EXPECT_THAT(ReadFile("*.log"), testing::StartsWith(kBannerVersionLine));
}

// The log starts anew only in a regular file: an (empty) directory or a link of the log's name
// stays as it is, the run writes on through the link and no log into the directory, and its
// first line says why.
TEST_F(FrelkEngineTest, ClearLogLeavesWhatIsNoRegularFileAndSaysWhy) {
    // The directory carries a log-like name and stays empty, the state in which a plain remove
    // call would succeed on it.
    const std::string folder = directory.MakeDirectory("folder.log");
    WriteFile("target.txt", "kept\n");
    const std::string link = PathOf("link.log");
    std::filesystem::create_symlink(PathOf("target.txt"), link);
    // The path member is a reference; it refers to folder and link, which outlive the loop.
    const struct {
        const std::string& path;
        std::string line;
    } cases[] = {{folder, "Log file not written: " + folder + " is a directory"},
                 {link, "Log file not cleared: " + link + " is a symbolic link"}};
    for (const auto& test : cases) {
        // The sink still holds the lines of the earlier case, so this count marks where the lines
        // of the present run begin.
        const size_t before = sink->Texts().size();
        // The result is 0 in both cases: a log that cannot be cleared or written is reported but
        // does not fail the run. With -q there is no banner, which leaves just the message and the
        // script's own line.
        EXPECT_EQ(engine->Execute(("-c -q +" + test.path + " LOG \"ran\";").c_str()), 0);
        const std::vector<std::string> texts = sink->Texts();
        EXPECT_THAT(std::vector(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()),
                    ElementsAre(test.line, "ran"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The message itself goes into the log through the link, so it stands between the kept text
    // and the script's line.
    EXPECT_EQ(ReadFile("target.txt"),
              "kept\nLog file not cleared: " + link + " is a symbolic link\nran\n");
}

TEST_F(FrelkEngineTest, CurrentDirectoryOptionEntersTheDirectory) {
    // The current directory belongs to the whole process, so it is saved here and put back before
    // the next run; otherwise later tests would start in the fixture's directory.
    const std::filesystem::path before = std::filesystem::current_path();
    EXPECT_EQ(engine->Execute(("-q -a -f " + directory.Root()).c_str()), 0);
    // The root may be reached through a symbolic link, while current_path reports the resolved
    // directory; canonical makes the two comparable.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(directory.Root()));
    std::filesystem::current_path(before);

    EXPECT_EQ(engine->Execute("-q -a -f /no/such/directory"), 1)
        << "a directory that cannot be entered ends the run";
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(FrelkEngineTest, WinHostListHandsOutTheLinesThenNothing) {
    engine->GetWinHostExchange().inputLines.AppendItem(std::make_unique<TextItem>("first"));
    engine->GetWinHostExchange().inputLines.AppendItem(std::make_unique<TextItem>("second"));
    platform::DispatchDriver driver(engine);
    std::vector<std::string> answers;
    // There are two lines and four calls: the third call meets the end of the list and the fourth
    // shows that asking again gives the same answer.
    for (int call = 0; call < 4; ++call) {
        // Both values are markers that every call must overwrite. At the end of the list the count
        // becomes 0 and the text empty, so neither 9 nor "unchanged" may show up in the answers.
        Variant arguments[] = {Variant(int32_t{9}), Variant("unchanged")};
        driver.InvokeMethod(Frelk::kWinHostList, arguments);
        answers.push_back(std::to_string(arguments[0].AsI4()) + " " + arguments[1].AsString());
    }
    EXPECT_THAT(answers, ElementsAre("1 first", "1 second", "0 ", "0 "));
}

TEST_F(FrelkEngineTest, WinHostAnswersReplaceTheStatusAndAppendResults) {
    platform::DispatchDriver driver(engine);
    // The two properties treat a second write differently: the status keeps the last text, while
    // each result becomes a further line of the list.
    driver.SetProperty(Frelk::kWinHostStatus, Variant("first"));
    driver.SetProperty(Frelk::kWinHostStatus, Variant("second"));
    driver.SetProperty(Frelk::kWinHostResult, Variant("a"));
    driver.SetProperty(Frelk::kWinHostResult, Variant("b"));
    WinHostExchange& exchange = engine->GetWinHostExchange();
    EXPECT_STREQ(exchange.status.GetText(), "second");
    ASSERT_EQ(exchange.resultLines.GetCount(), 2);
    EXPECT_STREQ(static_cast<TextItem*>(exchange.resultLines.GetLast())->GetText(), "b");
}

// A host that answers WinHost requests through the engine's interface while the event runs:
// it takes every offered line and returns them, reversed, as its result.
class ReversingHost final : public platform::Dispatch {
public:
    // The parameter has the same name as the member; inside the initializer the name means the
    // parameter, which is moved into the driver and must not be used afterwards.
    explicit ReversingHost(platform::Ref<platform::Dispatch> engine) : engine(std::move(engine)) {}

    // Events reach the host by their number, so no name has to be resolved here.
    platform::HRESULT GetIDsOfNames(std::string_view, platform::DispId&) override {
        return platform::DISP_E_UNKNOWNNAME;
    }
    platform::HRESULT Invoke(platform::DispId id, uint16_t, const platform::DispatchParams& params,
                             Variant*, platform::ExceptionInfo*) override {
        // Other events of the engine arrive here too; they are accepted and ignored, so that they
        // do not count as failures.
        if (id != Frelk::kWinHostEvent) {
            return platform::S_OK;
        }
        // Arguments arrive last first: ListLineCount, ValueText, Command.
        requests.push_back(params.arguments[2].AsString() + " " + params.arguments[1].AsString() +
                           " " + std::to_string(params.arguments[0].AsI4()));
        // Each call takes one line, and the loop ends when the count comes back as 0. It relies on
        // the engine removing what it hands out: for "abc" and "xy" it makes three calls, the last
        // of them empty.
        for (;;) {
            Variant line[] = {Variant(int32_t{0}), Variant("")};
            engine.InvokeMethod(Frelk::kWinHostList, line);
            if (line[0].AsI4() == 0) {
                break;
            }
            std::string text = line[1].AsString();
            // Every write appends one result line, so the results keep the order of the input
            // lines while each text is reversed: "abc" goes back as "cba".
            engine.SetProperty(Frelk::kWinHostResult,
                               Variant(std::string(text.rbegin(), text.rend())));
        }
        // Set once after the loop, because a status replaces the one before it.
        engine.SetProperty(Frelk::kWinHostStatus, Variant("reversed"));
        return platform::S_OK;
    }

    std::vector<std::string> requests;

private:
    platform::DispatchDriver engine;
};

TEST_F(FrelkEngineTest, WinHostRequestIsAnsweredByTheHostDuringTheEvent) {
    auto host = platform::MakeRef<ReversingHost>(engine);
    uint32_t cookie = 0;
    ASSERT_EQ(engine->Advise(host, cookie), platform::S_OK);
    WinHostExchange& exchange = engine->GetWinHostExchange();
    exchange.inputLines.AppendItem(std::make_unique<TextItem>("abc"));
    exchange.inputLines.AppendItem(std::make_unique<TextItem>("xy"));
    platform::ExceptionInfo exception;
    // The call returns after the host has handled the event, which is why status and results can
    // be checked directly afterwards. The 2 is the number of lines appended above; the host
    // receives it as the first of the reversed arguments.
    EXPECT_EQ(engine->Fire_WinHost("SORT", "value", 2, exception), platform::S_OK);
    EXPECT_THAT(host->requests, ElementsAre("SORT value 2"));
    EXPECT_STREQ(exchange.status.GetText(), "reversed");
    ASSERT_EQ(exchange.resultLines.GetCount(), 2);
    EXPECT_STREQ(static_cast<TextItem*>(exchange.resultLines.GetFirst())->GetText(), "cba");
    EXPECT_STREQ(static_cast<TextItem*>(exchange.resultLines.GetLast())->GetText(), "yx");
    // The host took the lines by asking for them, and taking a line removes it from the list.
    EXPECT_EQ(exchange.inputLines.GetCount(), 0);
    // The host holds the engine through its driver while it is connected to the engine's events;
    // disconnecting it ends this tie before the test lets go of both.
    engine->Unadvise(cookie);
}

TEST_F(FrelkEngineTest, ProductAndApplicationProperties) {
    platform::DispatchDriver driver(engine);
    EXPECT_EQ(driver.GetProperty(Frelk::kFrelkVersion).AsString(), "4.4");
    EXPECT_EQ(driver.GetProperty(Frelk::kFrelkAuthor).AsString(),
              "Frelk developers, e-mail: developers@frelk.invalid");
    EXPECT_EQ(driver.GetProperty(Frelk::kFrelkEmail).AsString(), "developers@frelk.invalid");
    EXPECT_EQ(driver.GetProperty(Frelk::kFrelkCopyright).AsString(), "(C) Frelk developers");
    // A day below 10 is padded with a blank, as in "Jan  5 2024 10:20:30", so the first place of
    // the day may be a blank or a digit.
    EXPECT_THAT(driver.GetProperty(Frelk::kFrelkCompiled).AsString(),
                MatchesRegex("[A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    // The application identifiers are consecutive, so the loop covers the whole range. The texts
    // are empty as long as no script header has supplied them.
    for (platform::DispId id = Frelk::kApplicationName; id <= Frelk::kApplicationCompiled; ++id) {
        EXPECT_EQ(driver.GetProperty(id).AsString(), "") << id;
    }
    // The name is found although it is written entirely in lower case.
    EXPECT_EQ(driver.MemberId("cancelexecution"), Frelk::kCancelExecution);
}

TEST_F(FrelkEngineTest, ScriptHeaderReplacesTheBannerAndSetsTheApplicationTexts) {
    // The reader class also writes: it gets the key and the header values first, then opens the
    // output and takes the script lines.
    ScriptFileReader writer(PathOf("packaged.frk").c_str());
    writer.SetKey(ScriptFileReader::kEngineScriptKey);
    const char* const values[][2] = {
        {"program_name", "Tool"},
        {"program_version", "2"},
        {"program_release", "1"},
        {"program_copyright", "(C) Tool makers"},
        {"program_email", "tool@x.invalid"},
        {"program_author", "Ann"},
        {"program_author_email", "ann@x.invalid"},
        {"program_compiled", "today"},
    };
    for (const auto& value : values) {
        writer.SetValue(value[0], value[1]);
    }
    writer.OpenOutput(true, false, false);
    writer.WriteLine("STOP;");
    // The file is closed before the run below opens it for reading.
    writer.CloseText();

    EXPECT_EQ(engine->Execute(("-a @" + PathOf("packaged.frk")).c_str()), 0);
    // Version "2" and release "1" are joined to "2.1", and each e-mail address follows its owner
    // in parentheses. These three lines stand in place of the engine's own banner.
    EXPECT_THAT(sink->Texts(), ElementsAre("Tool Version: 2.1, Compiled: today",
                                           "Copyright: (C) Tool makers (E-mail: tool@x.invalid)",
                                           "Author: Ann (E-mail: ann@x.invalid)"));
    platform::DispatchDriver driver(engine);
    EXPECT_EQ(driver.GetProperty(Frelk::kApplicationName).AsString(), "Tool");
    EXPECT_EQ(driver.GetProperty(Frelk::kApplicationVersion).AsString(), "2.1");
    EXPECT_EQ(driver.GetProperty(Frelk::kApplicationAuthor).AsString(),
              "Ann (E-mail: ann@x.invalid)");
    EXPECT_EQ(driver.GetProperty(Frelk::kApplicationCompiled).AsString(), "today");

    // The texts stay after the run and are cleared by the next one.
    EXPECT_EQ(engine->Execute("-q -a"), 0);
    EXPECT_EQ(driver.GetProperty(Frelk::kApplicationName).AsString(), "");
}

TEST_F(FrelkEngineTest, NamedTraceFileReceivesTheTraceOfTheRun) {
    // Neither -q nor -a holds back the trace, and without -z the mask keeps its default of
    // FFFFFFFF.
    EXPECT_EQ(engine->Execute(("-q -a #" + PathOf("trace.txt")).c_str()), 0);
    const std::string trace = ReadFile("trace.txt");
    EXPECT_THAT(trace, HasSubstr("Main() start"));
    EXPECT_THAT(trace, HasSubstr("Main() - return 0"));
}

TEST_F(FrelkEngineTest, CancelOutsideARunDoesNothing) {
    platform::DispatchDriver driver(engine);
    // A request made while nothing runs must not be kept for later: the next run still succeeds
    // and writes its full banner of 3 lines.
    driver.InvokeMethod(Frelk::kCancelExecution);
    EXPECT_EQ(engine->Execute("-a"), 0);
    EXPECT_EQ(sink->Texts().size(), 3u);
}

}  // namespace
}  // namespace engine_test
