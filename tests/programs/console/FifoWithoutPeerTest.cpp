// Every program option and every statement that names a file, given a FIFO that no other
// process opens: a log or trace option refuses it at once and says why; a statement or a
// program's input or output file waits for the FIFO's peer only until SIGINT or SIGTERM, which
// ends the program at once (a script's run with its message).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/BackgroundProgram.h"
#include "support/FreeLoopbackPort.h"
#include "support/Placeholders.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr const char* kInterrupted = "PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n";
// How long a stopped program may take to end: a stop ends a wait at once, and a run that did not
// stop would only end after the 6 s the runner gives it, with exit code 4.
constexpr auto kEndAfterSignal = 4s;

// The programs run with a registry of their own, the FIFO in the test's folder.
class FifoWithoutPeerTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("FRELK_REGISTRY", directory.Path("registry").c_str(), 1);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    void TearDown() override { unsetenv("FRELK_REGISTRY"); }

    // A FIFO of its own for one of the programs that run side by side, which would otherwise
    // be each other's peers.
    std::string MakeFifo(const std::string& name) const {
        const std::string path = directory.Path(name);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        return path;
    }

    // The text with every "{fifo}" replaced by the FIFO's path and "{dir}" by the folder's.
    std::string Expand(const std::string& text, const std::string& fifoPath) const {
        return ExpandPlaceholders(text, {{"{fifo}", fifoPath}, {"{dir}", directory.Root()}});
    }

    TempDirectory directory;
    const std::string fifo = directory.Path("fifo");
};

// One program that waits for the FIFO's peer, and what shows that it has come to its wait.
struct WaitingProgram {
    std::string what;
    std::string program;
    std::vector<std::string> arguments;
    std::string ready;  // output that comes before the wait
};

// The output a program shows once it has come to its wait, the main thread waiting in a system
// call (the open of the FIFO, or the pause between looks for its reader).
bool ComesToItsWait(const BackgroundProgram& run, const std::string& ready) {
    return run.WaitForOutput(ready, 60s) &&
           PollUntil(
               [&] {
                   const std::string call = SystemCallOf(run.Pid(), run.Pid());
                   return !call.empty() && call != "running\n" && !WaitsIn(call, SYS_write);
               },
               20s);
}

// The log options of the engine runner and of the SAP gateway, and a trace the run writes,
// refuse the FIFO and say so; the run goes on without them.
TEST_F(FifoWithoutPeerTest, LogAndTraceOptionsRefuseAFifoAndSayWhy) {
    const std::string refused = "Log file not written: " + fifo + " is a FIFO\n";
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } runs[] = {
        {{"Frelk", "-q", "+" + fifo, "LOG \"ran\";"}, refused + "ran\n"},
        {{"Frelk", "-q", "-c", "+" + fifo, "LOG \"ran\";"}, refused + "ran\n"},
        {{"Frelk", "-q", "-z", "FFFFFFFF", "#" + fifo, "TRACEDUMP; LOG \"ran\";"},
         "Trace file not written: " + fifo + " is a FIFO\nran\n"},
    };
    for (const auto& run : runs) {
        const ProgramRun ended =
            RunProgram(directory, FRELK_PROGRAM, run.arguments, "/dev/null", 60s);
        EXPECT_EQ(ended.out, run.out) << run.arguments[2];
        EXPECT_EQ(ended.exitCode, 0) << run.arguments[2];
    }
    // The gateway finds no destination to serve and ends by itself.
    const ProgramRun gateway =
        RunProgram(directory, FRELK_SAP_PROGRAM, {"FrelkSap", "-c", "+" + fifo}, "/dev/null", 60s);
    EXPECT_THAT(gateway.out, HasSubstr(refused));
}

// The broker refuses the FIFO as its log at start, and as its trace when a stop writes it: it
// ends on the stop as ever, SIGINT with its own exit code.
TEST_F(FifoWithoutPeerTest, TheBrokersLogAndTraceRefuseAFifoAndItsStopsEndIt) {
    const struct {
        std::vector<std::string> options;
        int signal;
        std::string line;
        int exitCode;
    } runs[] = {
        {{"-c", "+" + fifo}, SIGTERM, "Log file not written: " + fifo + " is a FIFO", 0},
        {{"#" + fifo}, SIGTERM, "Trace file not written: " + fifo + " is a FIFO", 0},
        {{"-z", "E", "#" + fifo}, SIGINT, "Trace file not written: " + fifo + " is a FIFO", 4},
    };
    for (const auto& run : runs) {
        std::vector<std::string> arguments = {"FrelkService", "-e",
                                              std::to_string(FreeLoopbackPort()), "-a",
                                              std::to_string(FreeLoopbackPort())};
        arguments.insert(arguments.end(), run.options.begin(), run.options.end());
        BackgroundProgram broker(FRELK_SERVICE_PROGRAM, directory, arguments);
        // The banner's last line follows the handler of the stop signals.
        ASSERT_TRUE(broker.WaitForOutput("Frelk developers\n", 60s)) << broker.Output();
        const auto signalled = std::chrono::steady_clock::now();
        broker.Signal(run.signal);
        EXPECT_EQ(broker.Wait(20s), run.exitCode) << run.line << broker.Output();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, kEndAfterSignal) << run.line;
        EXPECT_THAT(broker.Output(), HasSubstr(run.line));
    }
}

// The SAP gateway's destination file is read as the other named files are: a FIFO's writer is
// waited for only until a stop, which ends the program as ever, and a device that never ends a
// line is refused at the line bound, the gateway then ending by itself with the reason.
TEST_F(FifoWithoutPeerTest, TheGatewaysDestinationFileHoldsItOnlyUntilAStop) {
    setenv("FRELK_SAPRFC_INI", fifo.c_str(), 1);
    BackgroundProgram waiting(FRELK_SAP_PROGRAM, directory, {"FrelkSap"});
    ASSERT_TRUE(ComesToItsWait(waiting, "Frelk developers\n")) << waiting.Output();
    const auto signalled = std::chrono::steady_clock::now();
    waiting.Signal(SIGTERM);
    EXPECT_EQ(waiting.Wait(20s), 0) << waiting.Output();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, kEndAfterSignal);
    EXPECT_THAT(waiting.Output(), HasSubstr("Stop service command received"));

    setenv("FRELK_SAPRFC_INI", "/dev/zero", 1);
    const ProgramRun endless =
        RunProgram(directory, FRELK_SAP_PROGRAM, {"FrelkSap"}, "/dev/null", 60s);
    unsetenv("FRELK_SAPRFC_INI");
    EXPECT_EQ(endless.exitCode, 0);
    EXPECT_THAT(endless.out, HasSubstr("SAP error: RfcAccept message: Cannot read /dev/zero: "
                                       "Line 1 is longer than 65536 bytes\n"));
}

// Every statement that opens a named file waits for the FIFO's peer until a signal stops the
// run, which ends it with its message; so do the output and input files of the console
// programs, which end by the signal. The programs run side by side, a few at a time.
TEST_F(FifoWithoutPeerTest, AStatementOrOutputFileWaitsForAFifosPeerOnlyUntilASignal) {
    const std::string input = directory.Write("in.txt", "line a\n");
    const char* statements[] = {
        "FILE \"f\" OPEN \"{fifo}\" STATUS S;",
        "FILE \"f\" OPEN \"{fifo}\" OUTPUT STATUS S;",
        "FILE \"f\" OPEN \"{fifo}\" APPEND STATUS S;",
        "IMPORT X FROM \"{fifo}\" STATUS S;",
        "X = \"a\"; EXPORT X TO \"{fifo}\" STATUS S;",
        "X = \"a\"; EXPORT X TO \"{fifo}\" APPEND STATUS S;",
        "APPEND \"a\" TO \"{fifo}\" STATUS S;",
        "X = \"a\"; APPEND LIST X TO \"{fifo}\" STATUS S;",
        "COPY \"{fifo}\" TO \"{dir}/copy.txt\" STATUS S;",
        "COPY \"{dir}/in.txt\" TO \"{fifo}\" STATUS S;",
        "COPY \"{dir}/in.txt\" TO \"{fifo}\" TRIM STATUS S;",
        "FILETRANSLATE \"{fifo}\" FROM \"a\" TO \"b\" STATUS S;",
        "FILETRANSLATE \"{dir}/in.txt\" FROM \"a\" TO \"b\" OUTPUT \"{fifo}\" STATUS S;",
        "DOC \"d\" LOAD ASCII FILE \"{fifo}\" STATUS S;",
        "DOC \"d\" ADD TEXT \"x\"; DOC \"d\" SAVE HTML FILE \"{fifo}\" STATUS S;",
        "MASK \"m\" SOURCE FILE \"{fifo}\" STATUS S;",
        "MASK \"m\" LOAD FILE \"{fifo}\" STATUS S;",
        "MASK \"m\" SOURCE LINE \"x\"; MASK \"m\" GENERATE FILE \"{fifo}\" STATUS S;",
        "MASK \"m\" SOURCE LINE \"x\"; MASK \"m\" SAVE FILE \"{fifo}\" STATUS S;",
        "MERGE FROM FILE \"{fifo}\" TO VAR X STATUS S;",
        "X = \"a\"; MERGE FROM VAR X TO FILE \"{fifo}\" STATUS S;",
        "OBJ LOAD POOL \"p\" FROM FILE \"{fifo}\" STATUS S;",
        "OBJ LOAD POOL \"p\" FROM FILE \"{fifo}\" XML STATUS S;",
        "OBJ CREATE O POOL \"p\"; OBJ SAVE POOL \"p\" TO FILE \"{fifo}\" STATUS S;",
        "OBJ CREATE O POOL \"p\"; OBJ DUMP POOL \"p\" FILE \"{fifo}\";",
        "OBJ FILE \"{fifo}\" LOAD STATUS S;",
        "PARM FOLDER \"p\" FILE \"{fifo}\"; LOG GETPARM(\"p\", \"x\");",
        "BUFFER \"b\" OPEN; BUFFER \"b\" FIELD \"k\" KEY; "
        "BUFFER \"b\" IMPORT \"k\" FROM \"{fifo}\" STATUS S;",
        "BUFFER \"b\" OPEN; BUFFER \"b\" FIELD \"k\" KEY; "
        "BUFFER \"b\" EXPORT \"k\" TO \"{fifo}\" STATUS S;",
    };
    std::vector<WaitingProgram> programs;
    for (const char* statement : statements) {
        const std::string own = MakeFifo("fifo-" + std::to_string(programs.size()));
        programs.push_back(
            {statement,
             FRELK_PROGRAM,
             {"Frelk", "-q", "LOG \"ready\"; " + Expand(statement, own) + " LOG \"after\";"},
             "ready\n"});
    }
    // Their output to a file is buffered: only the wait shows.
    programs.push_back({"FrelkHex output",
                        FRELK_HEX_PROGRAM,
                        {"FrelkHex", "-x", input, MakeFifo("hex-output")},
                        ""});
    programs.push_back({"FrelkHex input",
                        FRELK_HEX_PROGRAM,
                        {"FrelkHex", "-x", MakeFifo("hex-input"), input + ".hex"},
                        ""});
    programs.push_back({"Mornik output",
                        MORNIK_PROGRAM,
                        {"Mornik", "=" + MakeFifo("mornik-output"), "/sNone", "SELECT 1"},
                        ""});

    constexpr size_t kSideBySide = 6;
    for (size_t first = 0; first < programs.size(); first += kSideBySide) {
        std::vector<std::unique_ptr<BackgroundProgram>> runs;
        const size_t end = std::min(programs.size(), first + kSideBySide);
        for (size_t i = first; i < end; ++i) {
            runs.push_back(std::make_unique<BackgroundProgram>(programs[i].program, directory,
                                                               programs[i].arguments));
        }
        for (size_t i = first; i < end; ++i) {
            const WaitingProgram& waiting = programs[i];
            BackgroundProgram& run = *runs[i - first];
            ASSERT_TRUE(ComesToItsWait(run, waiting.ready)) << waiting.what << run.Output();
            const int signal = i % 2 == 0 ? SIGTERM : SIGINT;
            const auto signalled = std::chrono::steady_clock::now();
            run.Signal(signal);
            const int exitCode = run.Wait(20s);
            EXPECT_LT(std::chrono::steady_clock::now() - signalled, kEndAfterSignal)
                << waiting.what;
            if (waiting.program == FRELK_PROGRAM) {
                // A statement that writes its failures may say that it was interrupted.
                EXPECT_EQ(exitCode, 1) << waiting.what;
                EXPECT_THAT(run.Output(), StartsWith(waiting.ready)) << waiting.what;
                EXPECT_THAT(run.Output(), EndsWith(kInterrupted)) << waiting.what;
                EXPECT_THAT(run.Output(), Not(HasSubstr("after"))) << waiting.what;
            } else {
                EXPECT_EQ(exitCode, 128 + signal) << waiting.what << run.Output();
            }
        }
    }
}

// What cannot wait for a peer refuses a FIFO at once: a store that reads and writes its file, a
// name only looked at.
TEST_F(FifoWithoutPeerTest, WhatCannotUseAFifoRefusesItAtOnce) {
    const struct {
        const char* statement;
        std::string out;
    } runs[] = {
        {"CACHE \"{fifo}\" PUT \"x\" STATUS S; LOG S;",
         "Cache file '{fifo}' error: 'Cannot open file\n"},
        {"BUFFER \"b\" OPEN FILE \"{fifo}\" OLD STATUS S; LOG S;",
         "Buffer IO error: {fifo} is a FIFO [{fifo}]\n"},
        {"BUFFER \"b\" OPEN FILE \"{fifo}\" NEW STATUS S; LOG S;",
         "Buffer IO error: {fifo} is a FIFO [{fifo}]\n"},
        {"BUFFER \"b\" OPEN FILE \"{fifo}\" READONLY STATUS S; LOG S;",
         "Buffer IO error: {fifo} is a FIFO [{fifo}]\n"},
        {"LOG FULLNAME(\"{fifo}\");", "{fifo}\n"},
    };
    for (const auto& run : runs) {
        const ProgramRun ended =
            RunProgram(directory, FRELK_PROGRAM, {"Frelk", "-q", Expand(run.statement, fifo)},
                       "/dev/null", 60s);
        EXPECT_EQ(ended.out, Expand(run.out, fifo)) << run.statement;
        EXPECT_EQ(ended.exitCode, 0) << run.statement;
    }
}

}  // namespace
