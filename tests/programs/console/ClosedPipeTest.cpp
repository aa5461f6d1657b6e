// What a pipe, a FIFO or a device that the programs do not control can do to them: a reader that
// leaves, a reader that stops reading, a device that never ends a line, a signal while a new
// file is written, a port beyond 65535. None of them ends a program by a signal it did not ask
// for or holds it: a statement fails with its reason, a stopped run ends at once with its line.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

constexpr const char* kInterrupted = "PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n";
// A stopped run ends at once; one whose wait the stop did not reach would end only after the 6 s
// the runner gives it, with exit code 4.
constexpr auto kEndAfterSignal = 4s;
constexpr unsigned long kBrokenPipeBit = 1UL << (SIGPIPE - 1);

// The bits of a line of /proc/PID/status ("SigIgn:", "SigCgt:"); 0 when it cannot be read.
unsigned long SignalMask(pid_t process, const std::string& field) {
    const std::string status = ReadFileBytes("/proc/" + std::to_string(process) + "/status");
    const size_t at = status.find(field);
    return at == std::string::npos ? 0 : std::stoul(status.substr(at + field.size()), nullptr, 16);
}

// A reader of the FIFO that takes the first bytes a writer gives (at most ten) and closes it, as
// `head -c 10` does. It opens the FIFO at once, so that the writer's open never waits.
class LeavingReader {
public:
    explicit LeavingReader(const std::string& fifo)
        : descriptor(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), reader([this] {
              pollfd ready{descriptor, POLLIN, 0};
              char bytes[10];
              if (poll(&ready, 1, 60000) == 1) {
                  (void)!read(descriptor, bytes, sizeof bytes);
              }
              close(descriptor);
          }) {}
    ~LeavingReader() { reader.join(); }
    LeavingReader(const LeavingReader&) = delete;
    LeavingReader& operator=(const LeavingReader&) = delete;

private:
    int descriptor;
    std::thread reader;
};

class ClosedPipeTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("FRELK_REGISTRY", directory.Path("registry").c_str(), 1);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        directory.Write("big.txt", std::string(400000, 'x').append("\n").append(400000, 'y'));
    }
    void TearDown() override { unsetenv("FRELK_REGISTRY"); }

    // The text with every "{fifo}" replaced by the FIFO's path and "{dir}" by the folder's.
    std::string Expand(const std::string& text) const {
        return ExpandPlaceholders(text, {{"{fifo}", fifo}, {"{dir}", directory.Root()}});
    }

    TempDirectory directory;
    const std::string fifo = directory.Path("fifo");
};

// Every program outlives a reader that has gone: a program that writes its output to a closed
// pipe goes on to its own end, and one that stays up ignores SIGPIPE; a command FrelkLaunch
// starts gets the signal's default action back.
TEST_F(ClosedPipeTest, NoProgramEndsByAClosedPipe) {
    const std::string port = std::to_string(FreeLoopbackPort());
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } writers[] = {
        {FRELK_PROGRAM, {"Frelk", "-q", "LOG \"a line\";"}},
        {FRELK_HEX_PROGRAM, {"FrelkHex", "-h"}},
        {FRELK_LAUNCH_PROGRAM, {"FrelkLaunch"}},
        {FRELK_SEND_PROGRAM, {"FrelkSend", "-h"}},
        {FRELK_SAP_PROGRAM, {"FrelkSap", "-h"}},
        {FRELK_CGI_PROGRAM, {"FrelkCgi"}},
        {MORNIK_PROGRAM, {"Mornik", "="}},
    };
    for (const auto& writer : writers) {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        close(ends[0]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : writer.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, writer.program, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        const int exitCode = ExitCodeOf(WaitForChild(child, 60s));
        EXPECT_NE(exitCode, 128 + SIGPIPE) << writer.arguments[0];
    }

    // The windowed programs and the broker stay up: they show that they ignore the signal.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } stayers[] = {
        {FRELK_SERVICE_PROGRAM,
         {"FrelkService", "-e", port, "-a", std::to_string(FreeLoopbackPort())}},
        {FRELK_WIN_PROGRAM, {"FrelkWin"}},
        {FRELK_APP_PROGRAM, {"FrelkApp"}},
        {FRELK_CONSOLE_PROGRAM, {"FrelkConsole"}},
    };
    for (const auto& stayer : stayers) {
        BackgroundProgram run(stayer.program, directory, stayer.arguments);
        EXPECT_TRUE(PollUntil(
            [&] { return (SignalMask(run.Pid(), "SigIgn:") & kBrokenPipeBit) != 0; }, 60s))
            << stayer.arguments[0];
        run.Signal(SIGKILL);
    }
    unsetenv("QT_QPA_PLATFORM");

    const ProgramRun launched =
        RunProgram(directory, FRELK_LAUNCH_PROGRAM,
                   {"FrelkLaunch", "sh", "-c", "grep SigIgn: /proc/self/status"}, "/dev/null", 60s);
    ASSERT_THAT(launched.out, HasSubstr("SigIgn:"));
    const size_t at = launched.out.find("SigIgn:") + 7;
    EXPECT_EQ(std::stoul(launched.out.substr(at), nullptr, 16) & kBrokenPipeBit, 0UL)
        << launched.out;
}

// A FIFO whose reader reads ten bytes and leaves: each statement that writes to it fails with
// "Broken pipe" in its STATUS (OBJ DUMP, which has none, says so on the console) and the run goes
// on; without STATUS the run stops with its line.
TEST_F(ClosedPipeTest, AWriteToAReaderThatLeftFailsTheStatement) {
    const std::string big = "IMPORT BIG FROM \"{dir}/big.txt\"; ";
    const struct {
        std::string statements;
        std::string line;
        int exitCode;
    } runs[] = {
        {big + "EXPORT BIG TO \"{fifo}\" STATUS S; LOG S;", "Broken pipe: '{fifo}'\n", 0},
        {"COPY \"{dir}/big.txt\" TO \"{fifo}\" STATUS S; LOG S;",
         "Broken pipe (Copy to: {fifo}): '{dir}/big.txt'\n", 0},
        {big + "APPEND LIST BIG TO \"{fifo}\" STATUS S; LOG S;", "Broken pipe [{fifo}]\n", 0},
        {"FILE \"f\" OPEN \"{fifo}\" OUTPUT; S = \"OK\"; I = 0;"
         " WHILE S = \"OK\" AND I < 100000; FILE \"f\" WRITE \"a line\" STATUS S; I = I + 1; WEND;"
         " LOG S;",
         "Broken pipe [{fifo}]\n", 0},
        {"FOR I = 1 TO 3000; OBJ CREATE O POOL \"p\"; OBJ SET O FIELD \"f\" TO \"a value\"; NEXT;"
         " OBJ DUMP POOL \"p\" FILE \"{fifo}\";",
         "IO error during object dump: Broken pipe [{fifo}]\n", 0},
        {big + "EXPORT BIG TO \"{fifo}\";", "PROGRAM INTERRUPTED: Broken pipe: '{fifo}'\n", 1},
    };
    for (const auto& run : runs) {
        const LeavingReader reader(fifo);
        const ProgramRun ended = RunProgram(
            directory, FRELK_PROGRAM, {"Frelk", "-q", Expand(run.statements) + " LOG \"after\";"},
            "/dev/null", 60s);
        const std::string after = run.exitCode == 0 ? "after\n" : "";
        EXPECT_EQ(ended.out, Expand(run.line) + after) << run.statements;
        EXPECT_EQ(ended.exitCode, run.exitCode) << run.statements;
    }
}

// The last lines a statement leaves in its buffer are written as it ends, and their failure is
// the statement's (here a file system that takes no byte more, as a full one).
TEST_F(ClosedPipeTest, AWriteThatFailsAtItsEndFailsTheStatement) {
    directory.Write("in.txt", "a line\n");
    const std::string script =
        "X = \"a\"; APPEND \"a\" TO \"o1\" STATUS S; LOG S;"
        " APPEND LIST X TO \"o2\" STATUS S; LOG S; EXPORT X TO \"o3\" APPEND STATUS S; LOG S;"
        " COPY \"in.txt\" TO \"o4\" TRIM STATUS S; LOG S;"
        " OBJ CREATE O POOL \"p\"; OBJ DUMP POOL \"p\" FILE \"o5\";";
    // The runner's own output goes through a pipe to a reader without the limit.
    const ProgramRun run =
        RunProgram(directory, "/bin/sh",
                   {"sh", "-c",
                    "cd '" + directory.Root() +
                        "' && (trap '' XFSZ; ulimit -f 0; exec \"$0\" -q \"$1\") | cat",
                    FRELK_PROGRAM, script},
                   "/dev/null", 60s);
    EXPECT_EQ(run.out,
              "File too large [o1]\nFile too large [o2]\nFile too large: 'o3'\n"
              "File too large: 'o4'\nIO error during object dump: File too large [o5]\n");
}

// A LISTEN server whose message procedure writes to a FIFO whose reader has left answers each
// client with the failure and goes on serving.
TEST_F(ClosedPipeTest, AServerWhoseWriteFailsGoesOnServing) {
    const std::string port = std::to_string(FreeLoopbackPort());
    BackgroundProgram server(
        FRELK_PROGRAM, directory,
        {"Frelk", "-q",
         Expand("PROC ONMESSAGE: GETMESSAGE M; IMPORT BIG FROM \"{dir}/big.txt\";"
                " APPEND LIST BIG TO \"{fifo}\" STATUS S; REPLY S; RETURN;"
                " LISTEN CALL \"ONMESSAGE\" PORT " +
                port + " STATUS S; LOG \"listening: \" & S; RUN;")});
    ASSERT_TRUE(server.WaitForOutput("listening: OK\n", 60s)) << server.Output();
    for (int client = 1; client <= 2; ++client) {
        const LeavingReader reader(fifo);
        const ProgramRun sent = RunProgram(directory, FRELK_SEND_PROGRAM,
                                           {"FrelkSend", "-t", port, "write"}, "/dev/null", 60s);
        EXPECT_THAT(sent.out, HasSubstr("Broken pipe [" + fifo + "]")) << client;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(20s), 1);
    EXPECT_THAT(server.Output(), EndsWith(kInterrupted));
}

// A FIFO whose reader keeps it open and reads nothing: a signal during the stalled write ends
// the run at once, with its line and exit code 1.
TEST_F(ClosedPipeTest, AStopEndsAWriteNobodyReads) {
    const std::string big = "IMPORT BIG FROM \"{dir}/big.txt\"; ";
    const std::string statements[] = {
        big + "EXPORT BIG TO \"{fifo}\" STATUS S;",
        big + "APPEND LIST BIG TO \"{fifo}\" STATUS S;",
        "COPY \"{dir}/big.txt\" TO \"{fifo}\" STATUS S;",
        big + "MASK \"m\" SOURCE VAR BIG; MASK \"m\" GENERATE FILE \"{fifo}\" STATUS S;",
    };
    int signal = SIGTERM;
    for (const std::string& statement : statements) {
        const int holder = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        BackgroundProgram run(
            FRELK_PROGRAM, directory,
            {"Frelk", "-q", "LOG \"ready\"; " + Expand(statement) + " LOG \"after\";"});
        // The pipe is full and the writer waits in a system call other than the write.
        const bool stalled = PollUntil(
            [&] {
                int queued = 0;
                const std::string call = SystemCallOf(run.Pid(), run.Pid());
                return ioctl(holder, FIONREAD, &queued) == 0 && queued >= 65536 && !call.empty() &&
                       call != "running\n" && !WaitsIn(call, SYS_write);
            },
            60s);
        ASSERT_TRUE(stalled) << statement << run.Output();
        const auto signalled = std::chrono::steady_clock::now();
        run.Signal(signal);
        const int exitCode = run.Wait(20s);
        close(holder);
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, kEndAfterSignal) << statement;
        EXPECT_EQ(exitCode, 1) << statement;
        EXPECT_EQ(run.Output(), std::string("ready\n") + kInterrupted) << statement;
        signal = signal == SIGTERM ? SIGINT : SIGTERM;
    }
}

// A device that never ends a line is refused at the line bound, with its reason, by every
// statement that reads a text file; the memory it takes stays bounded.
TEST_F(ClosedPipeTest, ALineWithoutEndFromADeviceIsRefused) {
    const std::string tooLong = "Line 1 is longer than 67108864 bytes";
    const struct {
        std::string statements;
        std::string out;
        int exitCode;
    } runs[] = {
        {"IMPORT X FROM \"/dev/zero\" STATUS S; LOG S;", tooLong + ": '/dev/zero'\n", 0},
        {"IMPORT X FROM \"/dev/zero\";", "PROGRAM INTERRUPTED: " + tooLong + ": '/dev/zero'\n", 1},
        {"FILE \"f\" OPEN \"/dev/zero\"; FILE \"f\" READ X STATUS S; LOG S;",
         tooLong + " [/dev/zero]\n", 0},
        {"DOC \"d\" LOAD ASCII FILE \"/dev/zero\" STATUS S; LOG S;", "/dev/zero: " + tooLong + "\n",
         0},
        {"PARM FOLDER \"p\" FILE \"/dev/zero\"; LOG \"[\" & GETPARM(\"p\", \"x\") & \"]\";", "[]\n",
         0},
    };
    std::vector<std::unique_ptr<BackgroundProgram>> started;
    for (const auto& run : runs) {
        started.push_back(std::make_unique<BackgroundProgram>(
            FRELK_PROGRAM, directory, std::vector<std::string>{"Frelk", "-q", run.statements}));
    }
    for (size_t i = 0; i < started.size(); ++i) {
        EXPECT_EQ(started[i]->Wait(120s), runs[i].exitCode) << runs[i].statements;
        EXPECT_EQ(started[i]->Output(), runs[i].out) << runs[i].statements;
    }
}

// Mornik ended by a signal leaves no new file beside its output: here while it waits for the
// writer of its input FIFO, with its new file made.
TEST_F(ClosedPipeTest, MornikEndedByASignalLeavesNoNewFile) {
    const std::string output = directory.Path("export.txt");
    for (const int signal : {SIGTERM, SIGINT}) {
        BackgroundProgram mornik(MORNIK_PROGRAM, directory,
                                 {"Mornik", "=" + output, "/sNone", "/e" + fifo, "SELECT 1"});
        const auto newFileMade = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(directory.Root())) {
                if (entry.path().filename().string().starts_with("export.txt.tmp")) {
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(PollUntil(newFileMade, 60s));
        ASSERT_TRUE(PollUntil(
            [&] { return (SignalMask(mornik.Pid(), "SigCgt:") & (1UL << (signal - 1))) != 0; },
            60s));
        mornik.Signal(signal);
        EXPECT_EQ(mornik.Wait(20s), 128 + signal);
        EXPECT_FALSE(newFileMade()) << signal;
    }
}

// A port beyond 65535 is refused with the option's name, where it was cut or silently failed; a
// program's port must be one a connection can take (FrelkSap -t 0 would call port 0), while a
// statement's port of 0 or less keeps its default where the statement has one for it.
TEST_F(ClosedPipeTest, APortBeyond65535IsRefusedWithItsOptionsName) {
    const ProgramRun broker = RunProgram(directory, FRELK_SERVICE_PROGRAM,
                                         {"FrelkService", "-e", "70000"}, "/dev/null", 60s);
    EXPECT_EQ(broker.exitCode, 1);
    EXPECT_THAT(broker.err, HasSubstr("-e \"70000\" is not a whole number from 0 to 65535"));
    const ProgramRun sender = RunProgram(directory, FRELK_SEND_PROGRAM,
                                         {"FrelkSend", "-t", "70000", "x"}, "/dev/null", 60s);
    EXPECT_EQ(sender.exitCode, 1);
    EXPECT_THAT(sender.out, HasSubstr("-t \"70000\" is not a whole number from 1 to 65535"));
    for (const char* port : {"70000", "0"}) {
        const ProgramRun gateway =
            RunProgram(directory, FRELK_SAP_PROGRAM, {"FrelkSap", "-t", port}, "/dev/null", 60s);
        EXPECT_EQ(gateway.exitCode, 1);
        EXPECT_THAT(gateway.err, HasSubstr("-t \"" + std::string(port) +
                                           "\" is not a whole number from 1 to 65535"));
    }
    const ProgramRun listen =
        RunProgram(directory, FRELK_PROGRAM,
                   {"Frelk", "-q",
                    "LISTEN CALL \"P\" PORT 70000 STATUS S; LOG S; X = \"x\";"
                    " SEND LIST(X) TO \"127.0.0.1\" PORT 65536 STATUS S; LOG S;"
                    " EXTERNAL LINK \"L\" CONNECT \"localhost\" PORT 70000 STATUS S; LOG S;"
                    " EXTERNAL LINK \"L\" CONNECT \"localhost\" PORT -1 STATUS S; LOG S;"},
                   "/dev/null", 60s);
    EXPECT_EQ(listen.out,
              "PORT \"70000\" is not a whole number from 0 to 65535\n"
              "PORT \"65536\" is not a whole number from 0 to 65535\n"
              "PORT \"70000\" is not a whole number up to 65535\n"
              "Cannot proform external link to current instance\n");
}

}  // namespace
