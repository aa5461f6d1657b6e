#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/ServiceManager.h"
#include "support/BackgroundProgram.h"
#include "support/LoopbackListener.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"

namespace {

using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

const std::string kRunner = FRELK_PROGRAM;

// Each run finds the engine beside the runner, through a registry of its own.
class FrelkTest : public testing::Test {
protected:
    void SetUp() override { setenv("FRELK_REGISTRY", directory.Path("registry").c_str(), 1); }
    void TearDown() override { unsetenv("FRELK_REGISTRY"); }

    ProgramRun Run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "Frelk");
        return RunProgram(directory, kRunner, arguments);
    }

    TempDirectory directory;
};

TEST_F(FrelkTest, WithoutArgumentsTheUsageIsShownAndTheExitCodeIsZero) {
    const ProgramRun run = Run({});
    EXPECT_THAT(run.out, StartsWith("Frelk Version: 4.4, Compiled: "));
    EXPECT_THAT(run.out, HasSubstr("\nCall the program like this:\n   Frelk -h -w "));
    EXPECT_THAT(run.out,
                testing::ContainsRegex("\nEnd of Frelk execution at [-0-9]+ [:0-9]+\n\n$"));
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(FrelkTest, AnIllegalOptionFailsWithExitCodeOne) {
    const ProgramRun run = Run({"-y"});
    EXPECT_THAT(run.out,
                StartsWith("Error: illegal options specified: Illegal option starting with: -y\n"
                           "Call the program like this:\n"));
    EXPECT_THAT(run.out, testing::Not(HasSubstr("End of Frelk execution")));
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(FrelkTest, AnEngineThatCannotBeCreatedFailsWithExitCodeOne) {
    const std::string lonely = directory.Path("Frelk");
    std::filesystem::copy_file(kRunner, lonely);
    const ProgramRun run = RunProgram(directory, lonely, {"Frelk", "-a"});
    EXPECT_THAT(run.out, StartsWith("ERROR: Cannot open the FrelkDll.dll ActiveX component - "));
    EXPECT_THAT(run.out, EndsWith("\n\n"));
    EXPECT_EQ(run.exitCode, 1);
}

// Starts the runner in the background with its output going to a file of the directory.
class BackgroundRun : public BackgroundProgram {
public:
    BackgroundRun(const TempDirectory& directory, const std::vector<std::string>& arguments,
                  bool ownGroup = false, int outputDescriptor = -1)
        : BackgroundProgram(kRunner, directory, arguments, ownGroup, outputDescriptor) {}
};

// A console interrupt or a termination request stops the running script; the run fails.
TEST_F(FrelkTest, InterruptEndsAnEndlessScriptWithExitCodeOne) {
    for (const int signal : {SIGINT, SIGTERM}) {
        BackgroundRun run(
            directory, {"Frelk", "-q", "LOG \"looping\"; WHILE TRUE; IF FALSE THEN STOP; WEND;"});
        ASSERT_TRUE(run.WaitForOutput("looping\n", 20s)) << run.Output();
        run.Signal(signal);
        EXPECT_EQ(run.Wait(10s), 1) << signal;
        EXPECT_EQ(run.Output(), "looping\nPROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n");
    }
}

// An interrupt of the console's process group, or a termination request of the runner alone,
// stops the script where COMMANDLINE waits for a command, and the command ends with it.
TEST_F(FrelkTest, InterruptDuringACommandlineStopsTheScript) {
    for (const bool wholeGroup : {true, false}) {
        BackgroundRun run(directory,
                          {"Frelk", "-q",
                           "FOR I = 1 TO 4; COMMANDLINE \"echo started; exec sleep 60\"; NEXT;"
                           "LOG \"after\";"},
                          true);
        ASSERT_TRUE(run.WaitForOutput("started\n", 20s)) << run.Output();
        if (wholeGroup) {
            run.SignalGroup(SIGINT);
        } else {
            run.Signal(SIGTERM);
        }
        EXPECT_EQ(run.Wait(20s), 1) << wholeGroup;
        EXPECT_EQ(run.Output(), "started\nPROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n");
    }
}

// Starts the runner as the leader of a session whose controlling terminal is a pseudo-terminal,
// as a login shell is started, with its input and output on that terminal.
class TerminalRun {
public:
    explicit TerminalRun(const std::vector<std::string>& arguments) {
        int device = -1;
        char name[128];
        if (openpty(&terminal, &device, name, nullptr, nullptr) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        close(device);
        fcntl(terminal, F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened in the new session, the terminal becomes its controlling terminal.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, name, O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const int error =
            posix_spawn(&child, kRunner.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            close(terminal);
            throw std::runtime_error("cannot start " + kRunner);
        }
    }
    ~TerminalRun() {
        if (exitCode < 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        close(terminal);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // What the terminal showed so far.
    const std::string& Shown() const { return shown; }

    // Whether the terminal echoes what is typed.
    bool Echoes() const {
        termios modes{};
        return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
    }

    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (shown.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !ReadShown()) {
                return false;
            }
        }
        return true;
    }

    void Type(const std::string& keys) const {
        ASSERT_EQ(write(terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Whether everything shown is read and no process holds the terminal any more, within the
    // limit.
    bool WaitForClose(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (ReadShown()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
        }
        return true;
    }

    // The exit code, once everything the runner showed is read; -1 when it had not ended
    // within the limit.
    int Wait(std::chrono::milliseconds limit) {
        if (!WaitForClose(limit)) {
            return -1;
        }
        exitCode = ExitCodeOf(WaitForChild(child, limit));
        return exitCode;
    }

private:
    // Reads what the terminal shows for a moment; false at its end (no process holds it open).
    bool ReadShown() {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) {
            return true;
        }
        char buffer[512];
        const ssize_t count = read(terminal, buffer, sizeof buffer);
        if (count <= 0) {
            return false;
        }
        shown.append(buffer, static_cast<size_t>(count));
        return true;
    }

    int terminal = -1;
    pid_t child = -1;
    int exitCode = -1;
    std::string shown;
};

// A command that COMMANDLINE waits for holds the runner's terminal while it runs: it reads what
// is typed there, a Ctrl-C typed there ends it and the run, and a Ctrl-Z stops it only as the
// terminal would stop the runner (here never: a session leader's group is orphaned). Once it
// has ended, the runner has the terminal back for its own prompt.
TEST_F(FrelkTest, ACommandHoldsTheRunnersTerminalWhileItRuns) {
    const struct {
        const char* keys;
        bool interrupted;
    } cases[] = {{"typed\n", false}, {"\x03", true}, {"\x1atyped\n", false}};
    for (const auto& c : cases) {
        TerminalRun run({"Frelk", "-q",
                         "COMMANDLINE \"echo ready; read x; echo got $x\"; N = \"\";"
                         "INPUT EDIT N \"Name\"; INPUT NOW; LOG \"after \" & N;"});
        ASSERT_TRUE(run.WaitForOutput("ready\r\n", 20s)) << run.Shown();
        run.Type(c.keys);
        if (c.interrupted) {
            EXPECT_EQ(run.Wait(20s), 1);
            EXPECT_THAT(run.Shown(), EndsWith("PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\r\n"));
            continue;
        }
        ASSERT_TRUE(run.WaitForOutput("Name: ", 20s)) << c.keys << run.Shown();
        run.Type("me\n");
        EXPECT_EQ(run.Wait(20s), 0) << c.keys;
        EXPECT_THAT(run.Shown(), HasSubstr("got typed\r\n"));
        EXPECT_THAT(run.Shown(), EndsWith("after me\r\n"));
    }
}

// A Ctrl-C that ends a command which turned the terminal's echo off leaves the terminal with
// the modes it had before the command took it, as a shell does for a job a signal ended; a
// command that ends by itself keeps what it set, as under a shell.
TEST_F(FrelkTest, ACommandEndedByAnInterruptLeavesTheTerminalsModesAsItFoundThem) {
    const struct {
        const char* command;
        bool interrupted;
    } cases[] = {{"stty -echo; echo ready; sleep 55.5", true}, {"stty -echo; echo ready", false}};
    for (const auto& c : cases) {
        TerminalRun run({"Frelk", "-q", std::string("COMMANDLINE \"") + c.command + "\";"});
        ASSERT_TRUE(run.WaitForOutput("ready\r\n", 20s)) << run.Shown();
        if (c.interrupted) {
            // The shell keeps an interrupt that comes between its echo and the start of sleep
            // until sleep has ended: Ctrl-C is typed again until the command has ended.
            for (int typed = 0; typed < 20; ++typed) {
                run.Type("\x03");
                if (run.WaitForClose(1s)) {
                    break;
                }
            }
        }
        EXPECT_EQ(run.Wait(20s), c.interrupted ? 1 : 0) << c.command;
        EXPECT_EQ(run.Echoes(), c.interrupted) << c.command;
    }
}

// An interrupt that lands as the script ends, too late to stop it, still fails the run and
// says so. The rounds run side by side, each runner interrupting only itself.
TEST_F(FrelkTest, AnInterruptAsTheScriptEndsStillFailsTheRun) {
    constexpr int kRounds = 5;
    std::vector<std::string> outputs;
    std::vector<std::unique_ptr<BackgroundRun>> runs;
    for (int round = 0; round < kRounds; ++round) {
        outputs.push_back(directory.Path("round-" + std::to_string(round) + ".out"));
        const int output =
            open(outputs.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(output, 0);
        runs.push_back(std::make_unique<BackgroundRun>(
            directory, std::vector<std::string>{"Frelk", "-q", "COMMANDLINE \"kill -INT $PPID\";"},
            false, output));
        close(output);
    }
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(runs[round]->Wait(60s), 1) << round;
        EXPECT_EQ(ReadFileBytes(outputs[round]), "PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n")
            << round;
    }
}

// A script that waits at RUN for a periodic timer is released by a console interrupt.
TEST_F(FrelkTest, InterruptEndsAScriptWaitingForAPeriodicTimer) {
    BackgroundRun run(directory, {"Frelk", "-q",
                                  "TIMER AT NOW EVERY 1 CALL TICK; RUN;"
                                  "PROC TICK: LOG \"tick\"; RETURN;"});
    ASSERT_TRUE(run.WaitForOutput("tick\n", 20s)) << run.Output();
    const auto interrupted = std::chrono::steady_clock::now();
    run.Signal(SIGINT);
    EXPECT_EQ(run.Wait(10s), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 6s);
    EXPECT_THAT(run.Output(), EndsWith("tick\nPROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n"));
}

// The accepted connection's other end is closed, after what it sent: its last process has
// ended (waits 10 s at most). Closes the connection.
void ExpectClosedByPeer(int connection, const char* what) {
    ASSERT_GE(connection, 0) << what;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    ssize_t received = 1;
    while (received > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{connection, POLLIN, 0};
        if (poll(&readable, 1, 100) == 1) {
            char bytes[4096];
            received = recv(connection, bytes, sizeof bytes, 0);
        }
    }
    EXPECT_LE(received, 0) << what << ": the other end is still open";
    close(connection);
}

// An interrupt reaches every wait of a run: a console prompt (standard input stays open and
// silent), a server that accepted the connection and never answers, an SNMP agent whose port
// takes the request and never answers, a service that never reports to the service manager,
// and a cache file that another holds locked. The signal comes once the run waits (its prompt
// or line shown, its connection or request come); the run ends within a second (the bound
// leaves room for a loaded machine, below the six seconds after which the runner gives up with
// exit code 4) and says why. A connection of the run's own or of what it started is ended with
// it: a command it waited for ends with every process of it.
TEST_F(FrelkTest, AnInterruptEndsEveryWaitOfTheRunAtOnce) {
    // The silent server's port stands for "{port}", the locked file for "{cache}";
    // without a prompt, the run waits once its connection or its datagram has come.
    const std::string snmpGet =
        "SNMP INIT AGENT A IPADDR \"127.0.0.1:{port}\" TIMEOUT 20000; "
        "SNMP INIT A FIELD F OID \"1.3.6.1.2.1.1.1.0\"; ";
    const std::string connectAndSleep = "exec 3<>/dev/tcp/127.0.0.1/{port}; sleep 20.5; echo x";
    const struct {
        const char* wait;
        std::string script;
        const char* prompt;
        int socketType;
    } cases[] = {
        {"input prompt", "N = \"\"; INPUT EDIT N \"Name\"; INPUT NOW;", "Name: ", SOCK_STREAM},
        {"value prompt", "LOG \"got \" & UNASSIGNED;", "UNASSIGNED: ", SOCK_STREAM},
        {"link sign-on",
         "EXTERNAL LINK \"L\" CONNECT \"127.0.0.1\" PORT {port} STATUS S; SLEEP 30;", nullptr,
         SOCK_STREAM},
        {"mail greeting",
         "MAIL SERVER \"127.0.0.1\" PORT {port}; MAIL TO \"a@example.com\" STATUS S;", nullptr,
         SOCK_STREAM},
        {"ftp greeting", "FTP \"F\" CONNECT \"127.0.0.1\" PORT {port} STATUS S;", nullptr,
         SOCK_STREAM},
        {"snmp get", snmpGet + "SNMP GET A STATUS S;", nullptr, SOCK_DGRAM},
        {"snmp walk", snmpGet + "SNMP WALK A PREFIX \"1.3.6.1.2.1\" STATUS S;", nullptr,
         SOCK_DGRAM},
        {"service start",
         "NTSERVICE REMOVE \"S\"; NTSERVICE DEFINE \"S\" COMMAND \"bash -c \"\"exec "
         "3<>/dev/tcp/127.0.0.1/{port}; exec sleep 271\"\"\"; NTSERVICE START \"S\" STATUS S;",
         nullptr, SOCK_STREAM},
        {"cache lock", "LOG \"locked\"; CACHE \"{cache}\" PUT \"r\" STATUS S;", "locked\n",
         SOCK_STREAM},
        // A file that another process holds locked is tried again and again for 15 s.
        {"file lock", "LOG \"locked\"; IMPORT X FROM \"{cache}\" STATUS S;", "locked\n",
         SOCK_STREAM},
        // A command the run waits for, whose shell waits in turn for a child of its own.
        {"commandline", "COMMANDLINE \"bash -c \"\"" + connectAndSleep + "\"\"\";", nullptr,
         SOCK_STREAM},
        {"exec", "EXEC \"bash -c \"\"" + connectAndSleep + "\"\"\" STATUS S;", nullptr,
         SOCK_STREAM},
        {"exec output", "EXEC \"bash -c \"\"" + connectAndSleep + "\"\"\" OUTPUT O;", nullptr,
         SOCK_STREAM},
    };
    const std::string cache = directory.Path("held.cache");
    const int held = open(cache.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (const auto& test : cases) {
        for (const int signal : {SIGINT, SIGTERM}) {
            const LoopbackListener silent(0, test.socketType);
            ASSERT_TRUE(silent.IsListening());
            std::string script = test.script;
            for (const auto& [placeholder, text] :
                 {std::pair<std::string, std::string>{"{port}", std::to_string(silent.Port())},
                  {"{cache}", cache}}) {
                if (const size_t at = script.find(placeholder); at != std::string::npos) {
                    script.replace(at, placeholder.size(), text);
                }
            }
            BackgroundRun run(directory, {"Frelk", "-q", script});
            if (test.prompt != nullptr) {
                ASSERT_TRUE(run.WaitForOutput(test.prompt, 20s)) << test.wait << run.Output();
            } else {
                pollfd waiting{silent.Descriptor(), POLLIN, 0};
                ASSERT_EQ(poll(&waiting, 1, 20000), 1) << test.wait << run.Output();
            }
            const auto interrupted = std::chrono::steady_clock::now();
            run.Signal(signal);
            EXPECT_EQ(run.Wait(20s), 1) << test.wait << " " << signal;
            EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 4s) << test.wait;
            EXPECT_THAT(run.Output(), EndsWith("PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n"))
                << test.wait;
            if (test.prompt == nullptr && test.socketType == SOCK_STREAM) {
                ExpectClosedByPeer(silent.Accept(0), test.wait);
            }
        }
    }
    close(held);
}

// A pipe for a program's standard output that is full before the program starts, so that the
// program's first write waits until the test reads.
class FullOutputPipe {
public:
    FullOutputPipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        readEnd = ends[0];
        writeEnd = ends[1];
        fcntl(writeEnd, F_SETFL, O_NONBLOCK);
        const std::string filler(4096, '.');
        while (write(writeEnd, filler.data(), filler.size()) > 0) {
            filledBytes += filler.size();
        }
        fcntl(writeEnd, F_SETFL, 0);
    }
    ~FullOutputPipe() {
        close(readEnd);
        CloseWriteEnd();
    }
    FullOutputPipe(const FullOutputPipe&) = delete;
    FullOutputPipe& operator=(const FullOutputPipe&) = delete;

    int WriteEnd() const { return writeEnd; }
    void CloseWriteEnd() {
        if (writeEnd >= 0) {
            close(writeEnd);
            writeEnd = -1;
        }
    }

    // What the program wrote, up to its end of output; the bytes so far when the limit passes.
    std::string ReadAll(std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string bytes;
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd watch{readEnd, POLLIN, 0};
            if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            const ssize_t count = read(readEnd, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<size_t>(count));
        }
        return bytes.substr(std::min(bytes.size(), filledBytes));
    }

private:
    int readEnd = -1;
    int writeEnd = -1;
    size_t filledBytes = 0;
};

std::vector<pid_t> ThreadsOf(pid_t process) {
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        threads.push_back(std::stoi(entry.path().filename().string()));
    }
    return threads;
}

// An interrupt after the engine's handler is in place and before the script is loaded: the
// run that follows is refused and says why. The runner's first output waits on a full pipe,
// and the pipe is read only once the handler has taken the interrupt, however fast or loaded
// the machine.
TEST_F(FrelkTest, InterruptWhileLoadingFailsTheRunWithItsReason) {
    const std::string file = directory.Write("short.frk", "LOG \"ran\";\n");
    FullOutputPipe output;
    BackgroundRun run(directory, {"Frelk", "@" + file}, false, output.WriteEnd());
    output.CloseWriteEnd();
    const pid_t process = run.Pid();
    const std::string writingOutput = std::to_string(SYS_write) + " 0x1 ";
    ASSERT_TRUE(
        PollUntil([&] { return SystemCallOf(process, process).rfind(writingOutput, 0) == 0; }, 20s))
        << SystemCallOf(process, process);
    // The signal thread waits for signals in a read (which it may reach only after the first
    // output); once the handler has the interrupt, it waits for the run to stop instead.
    std::vector<pid_t> signalThreads;
    ASSERT_TRUE(PollUntil(
        [&] {
            signalThreads.clear();
            for (const pid_t thread : ThreadsOf(process)) {
                if (thread != process && WaitsIn(SystemCallOf(process, thread), SYS_read)) {
                    signalThreads.push_back(thread);
                }
            }
            return !signalThreads.empty();
        },
        20s));
    run.Signal(SIGINT);
    ASSERT_TRUE(PollUntil(
        [&] {
            return std::any_of(signalThreads.begin(), signalThreads.end(), [&](pid_t thread) {
                const std::string call = SystemCallOf(process, thread);
                return !call.empty() && !WaitsIn(call, SYS_read) && call.rfind("running", 0) != 0;
            });
        },
        20s));
    const std::string written = output.ReadAll(20s);
    EXPECT_EQ(run.Wait(20s), 1);
    EXPECT_THAT(written, HasSubstr("\nStart of Frelk execution at "));
    EXPECT_THAT(written, HasSubstr("\nPROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n"));
    EXPECT_THAT(written, testing::Not(HasSubstr("ran\n")));
}

// Whether the process runs its own code yet: it holds or handles console interrupts.
bool HoldsOrHandlesInterrupts(pid_t process) {
    std::istringstream status(ReadFileBytes("/proc/" + std::to_string(process) + "/status"));
    constexpr unsigned long long kInterruptBit = 1ULL << (SIGINT - 1);
    unsigned long long signals = 0;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigCgt:", 0) == 0) {
            signals |= std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
        }
    }
    return (signals & kInterruptBit) != 0;
}

// An interrupt at any moment from the runner's first own instruction on (before the engine is
// loaded, while it sets up the run, as the script starts, while it runs) stops the run, says so
// and fails it. The runs go side by side, each interrupted after its own delay.
TEST_F(FrelkTest, AnInterruptAtAnyEarlyMomentStopsTheRunAndSaysSo) {
    const std::chrono::microseconds delays[] = {0us, 100us, 300us, 1ms,  2ms,   3ms,   5ms,
                                                8ms, 16ms,  32ms,  64ms, 128ms, 256ms, 512ms};
    std::vector<std::string> outputs;
    std::vector<std::unique_ptr<BackgroundRun>> runs;
    for (const std::chrono::microseconds delay : delays) {
        outputs.push_back(directory.Path("early-" + std::to_string(delay.count()) + ".out"));
        const int output =
            open(outputs.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(output, 0);
        runs.push_back(std::make_unique<BackgroundRun>(
            directory,
            std::vector<std::string>{"Frelk", "-q", "FOR I = 1 TO 100000000; DO; END; NEXT;"},
            false, output));
        close(output);
        const pid_t process = runs.back()->Pid();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!HoldsOrHandlesInterrupts(process) && std::chrono::steady_clock::now() < deadline) {
        }
        std::this_thread::sleep_for(delay);
        runs.back()->Signal(SIGINT);
    }
    for (size_t round = 0; round < runs.size(); ++round) {
        EXPECT_EQ(runs[round]->Wait(60s), 1) << delays[round].count() << " us";
        EXPECT_EQ(ReadFileBytes(outputs[round]), "PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*\n")
            << delays[round].count() << " us";
    }
}

// After the run the pause for RETURN belongs to the runner: an interrupt that cannot end the
// run in time ends the process, and says so.
TEST_F(FrelkTest, InterruptDuringThePauseEndsTheProcess) {
    BackgroundRun run(directory, {"Frelk", "-p", "LOG \"done\";"});
    ASSERT_TRUE(run.WaitForOutput("Press RETURN to continue ...", 20s)) << run.Output();
    run.Signal(SIGINT);
    EXPECT_EQ(run.Wait(10s), 4);
    EXPECT_THAT(run.Output(), EndsWith("Press RETURN to continue ...PROGRAM INTERRUPTED: "
                                       "*CONSOLE INTERRUPT*\n\n"));
}

// The shell splits what the user typed into words; put together again, every word after the
// options is part of the statements, and a prefix option keeps a value that holds blanks.
TEST_F(FrelkTest, WordsAfterTheOptionsAreAllStatements) {
    const std::string script = directory.Write("sp dir/s p.frk", "LOG \"from the file\";\n");
    const std::string log = directory.Path("my log.txt");
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        int exitCode;
    } cases[] = {
        {{"-q", "LOG 1;", "LOG 2;"}, "1\n2\n", 0},
        {{"-q", "LOG", "\"a", "b\";", "LOG", "-1;"}, "a b\n-1\n", 0},
        {{"-q", "LOG", "1;", "-x"}, "", 1},  // an option after a statement is statement text
        {{"-q", "@" + script, "+" + log, "LOG 3;"}, "3\nfrom the file\n", 0},
        {{"-q", "@", script, "LOG 4;"}, "4\nfrom the file\n", 0},
        {{"-q", "-x", "LOG \"a\";", "LOG ~;"}, "Illegal character '~'", 1},
        {{"-x", "-Q", "LOG \"a\";", "LOG \"b\";"}, "", 0},
        {{"-q", "-a"}, "", 0},
        // A named value keeps its blanks and quotes; the key stays outside the quotes.
        {{"-q", "-v", "b=two words", "-V", "c=say \"hi\"", "-v", "d=", "-v", "e=x=y",
          "LOG USERPARM(\"b\") & \"|\" & USERPARM(\"c\") & \"|\" & USERPARM(\"d\") & \"|\" & "
          "USERPARM(\"e\");"},
         "two words|say \"hi\"||x=y\n",
         0},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run(c.arguments);
        SCOPED_TRACE(c.arguments.back());
        if (c.exitCode == 0) {
            EXPECT_EQ(run.out, c.out);
        } else {
            EXPECT_THAT(run.out, HasSubstr(c.out));
        }
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    }
    EXPECT_EQ(ReadFileBytes(log), "3\nfrom the file\n");
}

// The load error of a script source, as the runner writes it.
std::string LoadError(const std::string& file, const std::string& message) {
    return "Load error in Frelk Source Language File:\n     filename: " + file +
           "\n     message:  " + message + "\n";
}

// Only a regular file is a script: a device or a pipe is refused at once.
TEST_F(FrelkTest, ScriptSourcesThatAreNoRegularFilesAreRefused) {
    const std::string fifo = directory.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string includer = directory.Write("includer.frk", "LOG 1;\n#INCLUDE " + fifo + "\n");
    const struct {
        std::string source;
        std::string file;
        std::string message;
    } cases[] = {
        {"@/dev/zero", "/dev/zero", "Not a regular file"},
        {"@" + fifo, fifo, "Not a regular file"},
        // An included file's error names the line that includes it, and its file.
        {"@" + includer, fifo,
         "Not a regular file\n     in line 2 of " + includer + ": #INCLUDE " + fifo},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run({"-q", c.source});
        EXPECT_EQ(run.out, LoadError(c.file, c.message));
        EXPECT_EQ(run.exitCode, 1);
    }
}

// Statements that are only the name of an existing file were meant as the script: the error
// says how a script is given. Other statements keep the plain error.
TEST_F(FrelkTest, AStatementThatNamesAFileSaysHowAScriptIsGiven) {
    const std::string script = directory.Write("s.frk", "LOG 1;\n");
    const std::string missing = directory.Path("t.frk");
    const struct {
        std::string statements;
        std::string line;
    } cases[] = {
        {script, script + " (a script file is given as @" + script + ")"},
        {missing, missing},
        {script + " LOG 1;", script + " LOG 1;"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run({"-q", c.statements});
        EXPECT_EQ(run.out, LoadError("Command Line", "Syntax error\n     in line 0: " + c.line));
        EXPECT_EQ(run.exitCode, 1);
    }
}

// A line longer than a script line may be is refused after that many bytes, not read to its
// end: the file holds 2 GB of zero bytes without a line end.
TEST_F(FrelkTest, AScriptLineLongerThanALineMayBeIsRefused) {
    const std::string huge = directory.Path("huge.frk");
    {
        const int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t{1} << 31), 0);
        close(fd);
    }
    const ProgramRun run = Run({"-q", "@" + huge});
    EXPECT_EQ(run.out, LoadError(huge, "Line 1 is longer than 67108864 bytes"));
    EXPECT_EQ(run.exitCode, 1);
}

// A directory of -f that cannot be entered ends the run before its first statement: nothing is
// deleted where the runner was started, by the script or by clearing the log.
TEST_F(FrelkTest, ADirectoryThatCannotBeEnteredEndsTheRunAtOnce) {
    const std::string started = directory.MakeDirectory("started");
    directory.Write("started/old.tmp", "kept");
    directory.Write("started/run.log", "kept\n");
    const std::string file = directory.Write("plain", "");
    const struct {
        std::string directory;
        std::string reason;
    } cases[] = {
        {directory.Path("no-such-inbox"), "No such file or directory"},
        {file, "Not a directory"},
    };
    for (const auto& c : cases) {
        const ProgramRun run =
            RunProgram(directory, "/bin/sh",
                       {"sh", "-c", "cd \"$0\" && exec \"$@\"", started, kRunner, "-q", "-c",
                        "+run.log", "-f", c.directory, "DELETE \"*.tmp\" STATUS S; LOG S;"});
        const std::string error = "Error: the current directory cannot be set: " + c.reason +
                                  ": '" + c.directory + "/'\n";
        EXPECT_EQ(run.out, error);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(directory.Exists("started/old.tmp"));
        EXPECT_EQ(directory.Read("started/run.log"), "kept\n" + error);
        directory.Write("started/run.log", "kept\n");
    }
}

TEST_F(FrelkTest, StatementsAndScriptsRunToTheirEnd) {
    directory.Write("hello.frk", "LOG \"from the file\";\n");
    const ProgramRun run = RunProgram(
        directory, kRunner, {"Frelk", "-q", "@" + directory.Path("hello.frk"), "LOG \"first\";"});
    EXPECT_EQ(run.out, "first\nfrom the file\n");
    EXPECT_EQ(run.exitCode, 0);
}

// COMPUTERNAME, and NTDOMAIN for a signed-on user, are the host name cut to 15 bytes. The run
// gets a host name of its own in a namespace, where the system lets the test make one.
TEST_F(FrelkTest, TheComputerNameIsTheHostNameCutTo15Bytes) {
    const std::string unshare = "/usr/bin/unshare";
    const std::string setName = "hostname $1 && shift && exec \"$0\" \"$@\"";
    const auto runAs = [&](const std::string& host, const std::string& statements) {
        return RunProgram(
            directory, unshare,
            {"unshare", "--uts", "/bin/sh", "-c", setName, kRunner, host, "-q", statements});
    };
    if (access(unshare.c_str(), X_OK) != 0 ||
        RunProgram(directory, unshare, {"unshare", "--uts", "/bin/hostname", "probe"}).exitCode !=
            0) {
        GTEST_SKIP() << "no host name of its own can be given to a run here";
    }
    const std::string statements =
        "LOG COMPUTERNAME; IF NTUSERID <> \"\" THEN LOG NTDOMAIN; ELSE LOG COMPUTERNAME;";
    const struct {
        std::string host;
        std::string name;
    } cases[] = {{"fifteen-bytes-x", "fifteen-bytes-x"},
                 {"a-host-name-of-many-bytes", "a-host-name-of-"}};
    for (const auto& c : cases) {
        const ProgramRun run = runAs(c.host, statements);
        EXPECT_EQ(run.out, c.name + "\n" + c.name + "\n") << run.err;
        EXPECT_EQ(run.exitCode, 0);
    }
}

// SQLite's working files (write-ahead logs, shared-memory indexes, rollback journals) of the
// registry and the event log go with the run.
TEST_F(FrelkTest, ARunLeavesNoWorkingFilesBesideItsDatabases) {
    const ProgramRun run =
        Run({"-q",
             "REGISTRY SET \"HKEY_CURRENT_USER\\Software\\FrelkTests\" VALUE \"v\" FROM "
             "\"x\" STATUS S; EVENTLOG WRITE \"entry\" STATUS E; LOG S & E;"});
    EXPECT_EQ(run.out, "OKOK\n");
    std::vector<std::string> leftovers;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(directory.Path("registry"))) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) {
            leftovers.push_back(name);
        }
    }
    EXPECT_THAT(leftovers, testing::IsEmpty());
}

// The runner as the service "Frelk": the script's lines reach only the log file, and a stop of
// the service cancels the script.
class FrelkServiceTest : public testing::Test {
protected:
    void Install(const std::string& arguments) {
        platform::ServiceConfig config;
        config.serviceName = "Frelk";
        config.imagePath = "\"" + kRunner + "\" -B +" + log + " " + arguments;
        platform::ServiceManager::Create(config);
    }

    static uint32_t WaitForState(uint32_t state) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        uint32_t current = 0;
        while ((current = platform::ServiceManager::QueryStatus("Frelk").currentState) != state &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return current;
    }

    bool WaitForLog(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (ReadFileBytes(log).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    TemporaryRegistry registry;
    const std::string log = registry.Directory() + "/service.log";
};

TEST_F(FrelkServiceTest, ScriptRunsToItsEndAsAService) {
    Install("-q \"LOG \"\"as a service\"\";\"");
    platform::ServiceManager::Start("Frelk");
    EXPECT_EQ(WaitForState(platform::kServiceStopped), platform::kServiceStopped);
    EXPECT_EQ(platform::ServiceManager::QueryStatus("Frelk").win32ExitCode, 0u);
    EXPECT_EQ(ReadFileBytes(log), "as a service\n");
}

TEST_F(FrelkServiceTest, StoppingTheServiceCancelsTheScript) {
    Install("-q \"LOG \"\"looping\"\"; WHILE TRUE; IF FALSE THEN STOP; WEND;\"");
    platform::ServiceManager::Start("Frelk");
    ASSERT_TRUE(WaitForLog("looping\n")) << ReadFileBytes(log);
    platform::ServiceManager::Stop("Frelk");
    EXPECT_EQ(WaitForState(platform::kServiceStopped), platform::kServiceStopped);
    EXPECT_EQ(platform::ServiceManager::QueryStatus("Frelk").win32ExitCode, 1u);
    EXPECT_EQ(ReadFileBytes(log), "looping\nPROGRAM INTERRUPTED: Cancelled by user\n");
}

// A service whose script waits on a peer stops at once, with everything of its run: on a link
// whose host accepted and never answers, in EXEC for a command whose shell waits for a child
// (both hold a connection to the test).
TEST_F(FrelkServiceTest, StoppingAServiceWaitingOnAPeerStopsItAtOnce) {
    const struct {
        const char* wait;
        std::string script;
    } cases[] = {
        {"link",
         "EXTERNAL LINK \"\"L\"\" CONNECT \"\"127.0.0.1\"\" PORT {port} STATUS S; SLEEP 30;"},
        {"exec",
         "EXEC \"\"bash -c \"\"\"\"exec 3<>/dev/tcp/127.0.0.1/{port}; sleep 20.5; echo "
         "x\"\"\"\"\"\" STATUS S;"},
    };
    for (const auto& test : cases) {
        const LoopbackListener silent;
        ASSERT_TRUE(silent.IsListening());
        std::string script = test.script;
        script.replace(script.find("{port}"), 6, std::to_string(silent.Port()));
        Install("-q \"" + script + "\"");
        platform::ServiceManager::Start("Frelk");
        pollfd connection{silent.Descriptor(), POLLIN, 0};
        ASSERT_EQ(poll(&connection, 1, 20000), 1) << test.wait << ReadFileBytes(log);
        const auto stopped = std::chrono::steady_clock::now();
        platform::ServiceManager::Stop("Frelk");
        EXPECT_EQ(WaitForState(platform::kServiceStopped), platform::kServiceStopped);
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, 4s) << test.wait;
        EXPECT_EQ(platform::ServiceManager::QueryStatus("Frelk").win32ExitCode, 1u);
        EXPECT_EQ(ReadFileBytes(log), "PROGRAM INTERRUPTED: Cancelled by user\n");
        ExpectClosedByPeer(silent.Accept(0), test.wait);
        platform::ServiceManager::Delete("Frelk");
        std::filesystem::remove(log);
    }
}

// A stop that comes while the service is still starting its script, before the engine has
// set up the run, ends the service at once rather than after the stop timeout.
TEST_F(FrelkServiceTest, AServiceStoppedRightAfterItsStartStopsAtOnce) {
    Install("-q \"LOG \"\"looping\"\"; WHILE TRUE; IF FALSE THEN STOP; WEND;\"");
    for (int round = 0; round < 3; ++round) {
        platform::ServiceManager::Start("Frelk");
        platform::ServiceManager::Stop("Frelk");
        // Well within the runner's stop timeout, which would end a lost stop after 30 s.
        ASSERT_EQ(WaitForState(platform::kServiceStopped), platform::kServiceStopped);
    }
}

TEST_F(FrelkTest, ServiceFormOutsideTheServiceManagerFails) {
    for (const char* option : {"-b", "-B"}) {
        const ProgramRun run = Run({option, "-a"});
        EXPECT_EQ(run.out, "Cannot start service Frelk\n") << option;
        EXPECT_EQ(run.exitCode, 1) << option;
    }
    // A -b in the text of a statement given on the command line is no option.
    const ProgramRun statement = Run({"-q", "LOG \"x -b y\";"});
    EXPECT_EQ(statement.out, "x -b y\n");
    EXPECT_EQ(statement.exitCode, 0);
}

}  // namespace
