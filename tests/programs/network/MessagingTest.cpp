// Two console runs talk over loopback: a script that listens, and scripts and FrelkSend that
// send to it. Every port is a free one found at run time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/FreeLoopbackPort.h"
#include "support/PlainSocketWrites.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

const std::string kFrelk = FRELK_PROGRAM;
const std::string kSend = FRELK_SEND_PROGRAM;
// A conversation waits a minute for a reply; on loopback every answer comes within moments, so
// a run that takes longer than this has lost a reply, and fails the test without waiting out
// one minute per message. A program of the sanitizer build may take half a minute to start
// and end on a loaded machine.
constexpr std::chrono::seconds kRunLimit{50};

// A descriptor closed with its owner.
class Socket {
public:
    Socket() : descriptor(socket(AF_INET, SOCK_STREAM, 0)) {}
    explicit Socket(int descriptor) : descriptor(descriptor) {}
    ~Socket() {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return descriptor; }

private:
    int descriptor;
};

sockaddr_in Address(const char* host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host, &address.sin_addr);
    return address;
}

// Binds the socket to a port the system chooses on every address, as a listener binds, and
// gives the port.
int BindFreePort(const Socket& socket) {
    const int on = 1;
    setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Address("0.0.0.0", 0);
    if (bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    socklen_t length = sizeof address;
    getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool CanConnect(int port) {
    Socket client;
    sockaddr_in address = Address("127.0.0.1", port);
    return connect(client.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// A program running beside the test; killed when it has not ended by the time the test waits
// for it, so that a hang fails the test instead of blocking it.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& outFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            child = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundProgram() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool IsRunning() {
        Poll();
        return child > 0;
    }
    pid_t Process() const { return child; }
    // The exit code, or -1 when the program did not end in time.
    int Wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (IsRunning() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return child > 0 ? -1 : exitCode;
    }

private:
    void Poll() {
        int status = 0;
        if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }

    pid_t child = -1;
    int exitCode = -1;
};

// Waits until something accepts connections on the port, or the program has ended.
bool WaitForListener(BackgroundProgram& server, int port) {
    const auto end = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < end && server.IsRunning()) {
        if (CanConnect(port)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A plain line server for one client: reads up to the first line feed, then answers two CR LF
// lines in one write and waits for the client to close. What it read is handed over once the
// line is complete.
class LineServer {
    Socket listening;

public:
    LineServer() : port(BindFreePort(listening)) {
        listen(listening.Get(), 1);
        worker = std::thread([this] { Serve(); });
    }
    ~LineServer() { worker.join(); }
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    const int port;

    // What the client sent, once its line is complete; empty when none came in time.
    std::string Received() {
        if (received.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            return {};
        }
        return received.get();
    }

private:
    bool WaitReadable(int descriptor) {
        pollfd entry{descriptor, POLLIN, 0};
        return poll(&entry, 1, static_cast<int>(kRunLimit.count() * 1000)) == 1;
    }
    void Serve() {
        std::string line;
        Answer(line);
        reading.set_value(line);
    }
    void Answer(std::string& line) {
        if (!WaitReadable(listening.Get())) {
            return;
        }
        Socket client(accept(listening.Get(), nullptr, nullptr));
        char buffer[256];
        while (line.find('\n') == std::string::npos && WaitReadable(client.Get())) {
            const ssize_t count = read(client.Get(), buffer, sizeof buffer);
            if (count <= 0) {
                return;
            }
            line.append(buffer, static_cast<size_t>(count));
        }
        const std::string answer = "echo " + line.substr(0, line.find('\r')) + "\r\nsecond\r\n";
        if (write(client.Get(), answer.data(), answer.size()) < 0) {
            return;
        }
        WaitReadable(client.Get());
    }

    std::promise<std::string> reading;
    std::future<std::string> received = reading.get_future();
    std::thread worker;
};

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const char* const kServerScript = R"frk(LISTEN CALL "ONMSG" PORT ENV("N2_PORT") KEY "k1" STATUS S;
LOG "listen: " & S;
LISTEN CALL "ONMSG" PORT ENV("N2_PORT") KEY "k1" STATUS S;
LOG "listen again: " & S;
LISTEN CALL "ONSIMPLE" PORT ENV("N2_SIMPLE_PORT") SIMPLE STATUS S;
LOG "simple: " & S;
LISTEN CALL "ONMSG" PORT ENV("N2_BUSY_PORT") STATUS S;
IF S = "Cannot start listener for port " & ENV("N2_BUSY_PORT") THEN LOG "busy port refused";
REPLY "early" STATUS S;
LOG "reply outside an event: " & S;
GETMESSAGE M STATUS S CLIENT C;
LOG "message outside an event: " & S & " [" & C & "]";

PROC ONMSG:
  GETMESSAGE M STATUS S CLIENT C PORT P;
  IF P = ENV("N2_PORT") THEN LOG "got " & S & " from " & C & ": " & M(1) & " (" & LINES(M) & " lines)";
  GETMESSAGE M2 STATUS S2 CLIENT C;
  LOG "again: " & S2 & " [" & C & "]";
  IF M(1) = "SILENT" THEN EXITPROC;
  IF M(1) = "EMPTY" THEN DO; E = ""; REPLY LIST(E) STATUS S; LOG "empty reply: " & S; EXITPROC; END;
  IF M(1) = "STOP" THEN DO; REPLY "bye"; LISTEN STOP; EXITPROC; END;
  M(LINES(M) + 1) = "from server";
  REPLY LIST(M) STATUS S;
  REPLY "twice" STATUS S2;
  LOG "reply: " & S & ", second reply: " & S2;
RETURN;

PROC ONSIMPLE:
  GETMESSAGE M;
  IF M(1) = "SILENT" THEN EXITPROC;
  REPLY "simple " & M(1);
RETURN;
)frk";

const char* const kServerOutput =
    "listen: OK\n"
    "listen again: OK\n"
    "simple: OK\n"
    "busy port refused\n"
    "reply outside an event: Cannot reply to client now\n"
    "message outside an event: No data available from client []\n"
    "got OK from 127.0.0.1: hello (1 lines)\n"
    "again: No data available from client []\n"
    "reply: OK, second reply: Cannot reply to client now\n"
    "got OK from 127.0.0.1: one (3 lines)\n"
    "again: No data available from client []\n"
    "reply: OK, second reply: Cannot reply to client now\n"
    "got OK from 127.0.0.1: SILENT (1 lines)\n"
    "again: No data available from client []\n"
    "got OK from 127.0.0.1: EMPTY (1 lines)\n"
    "again: No data available from client []\n"
    "empty reply: OK\n"
    "got OK from 127.0.0.1: from FrelkSend (4 lines)\n"
    "again: No data available from client []\n"
    "reply: OK, second reply: Cannot reply to client now\n"
    "got OK from 127.0.0.1:  (0 lines)\n"
    "again: No data available from client []\n"
    "reply: OK, second reply: Cannot reply to client now\n"
    "got OK from 127.0.0.1: STOP (1 lines)\n"
    "again: No data available from client []\n";

const char* const kClientScript = R"frk(P = ENV("N2_PORT");
SEND "hello" PORT P KEY "k1" REPLY R STATUS S;
LOG "send: " & S & " [" & R(1) & "|" & R(2) & "] " & LINES(R);
L = "one";
L(2) = "";
L(3) = "three";
SEND LIST(L) TO "127.0.0.1" PORT P KEY "k1" REPLY R STATUS S;
LOG "send list: " & S & " [" & R(1) & "|" & R(2) & "|" & R(3) & "|" & R(4) & "] " & LINES(R);
SEND "hello" PORT P KEY "wrong" REPLY R STATUS S;
LOG "wrong key: " & S & " " & LINES(R);
SEND "SILENT" PORT P KEY "k1" REPLY R STATUS S;
LOG "no reply: " & S & " " & LINES(R);
SEND "EMPTY" PORT P KEY "k1" REPLY R STATUS S;
LOG "empty reply: " & S & " " & LINES(R);
SEND "x" PORT ENV("N2_CLOSED_PORT") REPLY R STATUS S;
LOG "nobody there: " & S;
SEND "ping" SIMPLE PORT ENV("N2_SIMPLE_PORT") REPLY R STATUS S;
LOG "simple listener: " & S & " [" & R & "] " & LINES(R);
SEND "SILENT" SIMPLE PORT ENV("N2_SIMPLE_PORT") REPLY R STATUS S;
LOG "simple without reply: " & S & " " & LINES(R);
SEND "ping" SIMPLE PORT ENV("N2_LINE_PORT") REPLY R STATUS S;
LOG "line server: " & S & " [" & R(1) & "|" & R(2) & "] " & LINES(R);
)frk";

const char* const kClientOutput =
    "send: OK [hello|from server] 2\n"
    "send list: OK [one||three|from server] 4\n"
    "wrong key: Server closed network connection 0\n"
    "no reply: Server closed network connection 0\n"
    "empty reply: Server closed network connection 0\n"
    "nobody there: The network could not make the connection\n"
    "simple listener: OK [simple ping] 1\n"
    "simple without reply: Server closed network connection 0\n"
    "line server: OK [echo ping|second] 2\n";

// The lines a program wrote after its banner (an empty line and the version line).
std::string AfterBanner(const std::string& output) {
    const size_t versionLine = output.find(" Version: ");
    if (versionLine == std::string::npos) {
        return output;
    }
    return output.substr(output.find('\n', versionLine) + 1);
}

TEST(Messaging, ScriptsAndFrelkSendTalkToAListeningScript) {
    TempDirectory directory;
    Socket busy;
    const int busyPort = BindFreePort(busy);
    listen(busy.Get(), 1);
    const int port = FreeLoopbackPort();
    const int simplePort = FreeLoopbackPort();
    LineServer lineServer;
    setenv("N2_PORT", std::to_string(port).c_str(), 1);
    setenv("N2_SIMPLE_PORT", std::to_string(simplePort).c_str(), 1);
    setenv("N2_BUSY_PORT", std::to_string(busyPort).c_str(), 1);
    setenv("N2_CLOSED_PORT", std::to_string(FreeLoopbackPort()).c_str(), 1);
    setenv("N2_LINE_PORT", std::to_string(lineServer.port).c_str(), 1);
    WriteFile(directory.Path("server.frk"), kServerScript);
    WriteFile(directory.Path("client.frk"), kClientScript);

    BackgroundProgram server(kFrelk, {"Frelk", "-q", "@" + directory.Path("server.frk")},
                             directory.Path("server.out"));
    ASSERT_TRUE(WaitForListener(server, port)) << ReadFileBytes(directory.Path("server.out"));
    ASSERT_TRUE(WaitForListener(server, simplePort));
    // Clients that go away without a Closedown, before and in the middle of a message, cost
    // the listener only their connections.
    for (const std::string& partial : {std::string(), std::string("\x01\x02\x03")}) {
        Socket dropping;
        sockaddr_in address = Address("127.0.0.1", port);
        ASSERT_EQ(connect(dropping.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address),
                  0);
        ASSERT_EQ(write(dropping.Get(), partial.data(), partial.size()),
                  static_cast<ssize_t>(partial.size()));
    }

    const ProgramRun client =
        RunProgram(directory, kFrelk, {"Frelk", "-q", "@" + directory.Path("client.frk")},
                   "/dev/null", kRunLimit);
    EXPECT_EQ(client.out, kClientOutput) << client.err;
    EXPECT_EQ(client.exitCode, 0);
    EXPECT_EQ(lineServer.Received(), "ping\r\n");

    const std::string portText = std::to_string(port);
    WriteFile(directory.Path("lines.txt"), "second line\n\nfourth\n");
    const ProgramRun sent = RunProgram(directory, kSend,
                                       {"FrelkSend", "-t", portText, "-k", "k1",
                                        "@" + directory.Path("lines.txt"), "from", "FrelkSend"},
                                       "/dev/null", kRunLimit);
    EXPECT_EQ(AfterBanner(sent.out), "from FrelkSend\nsecond line\n\nfourth\nfrom server\n\n");
    EXPECT_EQ(sent.exitCode, 0);

    const std::string replyFile = directory.Path("reply.txt");
    const ProgramRun saved =
        RunProgram(directory, kSend,
                   {"FrelkSend", "-i", "127.0.0.1", "-t", portText, "-k", "k1", "=" + replyFile},
                   "/dev/null", kRunLimit);
    EXPECT_EQ(AfterBanner(saved.out), "\n1 reply lines written to file '" + replyFile + "'\n");
    EXPECT_EQ(ReadFileBytes(replyFile), "from server\n");
    EXPECT_EQ(saved.exitCode, 0);

    const ProgramRun wrongKey =
        RunProgram(directory, kSend, {"FrelkSend", "-t", portText, "x"}, "/dev/null", kRunLimit);
    EXPECT_EQ(AfterBanner(wrongKey.out), "Communication error: Server closed network connection\n");
    EXPECT_EQ(wrongKey.exitCode, 1);

    const ProgramRun stop =
        RunProgram(directory, kSend, {"FrelkSend", "-t", portText, "-k", "k1", "STOP"}, "/dev/null",
                   kRunLimit);
    EXPECT_EQ(AfterBanner(stop.out), "bye\n\n");
    EXPECT_EQ(server.Wait(kRunLimit), 0);
    EXPECT_EQ(ReadFileBytes(directory.Path("server.out")), kServerOutput);
}

TEST(Messaging, FrelkSendReportsWhatWentWrong) {
    TempDirectory directory;
    const std::string closedPort = std::to_string(FreeLoopbackPort());
    // Accepts connections without ever answering; the send file is read once connected.
    Socket silent;
    const std::string silentPort = std::to_string(BindFreePort(silent));
    listen(silent.Get(), 1);
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        {{"FrelkSend", "-t", closedPort, "hello"},
         "Communication error: The network could not make the connection\n"},
        {{"FrelkSend", "-t", "none", "hello"},
         "-t \"none\" is not a whole number from 1 to 65535\n"},
        {{"FrelkSend", "-t", silentPort, "@" + directory.Path("missing.txt")},
         "Communication error: IO error reading " + directory.Path("missing.txt")},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(directory, kSend, c.arguments, "/dev/null", kRunLimit);
        EXPECT_EQ(AfterBanner(run.out).substr(0, c.output.size()), c.output) << c.arguments[2];
        EXPECT_EQ(run.exitCode, 1);
    }
}

TEST(Messaging, FrelkSendWithoutArgumentsShowsItsUsage) {
    TempDirectory directory;
    const ProgramRun run = RunProgram(directory, kSend, {"FrelkSend"}, "/dev/null", kRunLimit);
    EXPECT_EQ(run.out.rfind("\nFrelkSend Version:   4.4 compiled: ", 0), 0u);
    EXPECT_NE(AfterBanner(run.out).find("-k key"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Message to be send to the host"), std::string::npos);
    EXPECT_EQ(run.exitCode, 0);

    const ProgramRun wrong =
        RunProgram(directory, kSend, {"FrelkSend", "-x"}, "/dev/null", kRunLimit);
    EXPECT_EQ(wrong.err.rfind("Error: illegal options specified: ", 0), 0u) << wrong.err;
    EXPECT_EQ(wrong.exitCode, 1);
}

}  // namespace

namespace {

// The server's resident memory in kilobytes, and its open descriptors.
long ResidentKilobytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// What each open descriptor of the process leads to.
std::vector<std::string> OpenDescriptors(pid_t process) {
    std::error_code error;
    std::vector<std::string> targets;
    for (std::filesystem::directory_iterator
             entry("/proc/" + std::to_string(process) + "/fd", error),
         end;
         !error && entry != end; entry.increment(error)) {
        std::error_code unreadable;
        targets.push_back(std::filesystem::read_symlink(entry->path(), unreadable).string());
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

int Connect(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Address("127.0.0.1", port);
    if (descriptor >= 0 &&
        connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Closes the connection with a reset instead of the closing handshake.
void DropConnection(int descriptor) {
    const linger reset{1, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(descriptor);
}

// Starts the count of connections at once and waits until each has been made or refused; a
// connect that waits for the server's queue is retried by the system meanwhile.
std::vector<int> ConnectMany(int port, int count) {
    std::vector<pollfd> pending;
    const sockaddr_in address = Address("127.0.0.1", port);
    for (int n = 0; n < count; ++n) {
        const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (descriptor < 0) {
            break;
        }
        connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        pending.push_back(pollfd{descriptor, POLLOUT, 0});
    }
    std::vector<int> made;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pending.empty() && std::chrono::steady_clock::now() < end) {
        if (poll(pending.data(), pending.size(), 1000) <= 0) {
            continue;
        }
        std::erase_if(pending, [&made](const pollfd& entry) {
            if (entry.revents == 0) {
                return false;
            }
            made.push_back(entry.fd);
            return true;
        });
    }
    for (const pollfd& entry : pending) {
        made.push_back(entry.fd);
    }
    return made;
}

// Accepts one connection and answers its line once released: a procedure that sends to it
// is busy until then.
class Gate {
    Socket listening;

public:
    Gate() : port(BindFreePort(listening)) { listen(listening.Get(), 1); }
    const int port;

    // Waits for the procedure's request; true once it has come.
    bool WaitForRequest() {
        pollfd entry{listening.Get(), POLLIN, 0};
        if (poll(&entry, 1, 60000) != 1) {
            return false;
        }
        client = accept(listening.Get(), nullptr, nullptr);
        return client >= 0;
    }
    void Release() {
        if (client >= 0) {
            const char answer[] = "go\r\n";
            (void)write(client, answer, sizeof answer - 1);
            close(client);
            client = -1;
        }
    }
    ~Gate() { Release(); }

private:
    int client = -1;
};

}  // namespace

// A hostile crowd: a thousand connections held open while the process may open only 256
// descriptors, and a client that pipelines a gigabyte while the procedure is busy. The server
// stays up, its memory and descriptors stay bounded, and well-formed clients are answered.
TEST(Messaging, ListenerHoldsUnderConnectionFloodAndPipelining) {
    constexpr int kAttempts = 1000;
    constexpr long long kPipelined = 1LL << 30;
    constexpr long kMaxResidentKilobytes = 200 * 1024;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < kAttempts + 100 && limit.rlim_max >= kAttempts + 100) {
        limit.rlim_cur = kAttempts + 100;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    TempDirectory directory;
    const int port = FreeLoopbackPort();
    const int simplePort = FreeLoopbackPort();
    Gate gate;
    setenv("N1_PORT", std::to_string(port).c_str(), 1);
    setenv("N1_SIMPLE_PORT", std::to_string(simplePort).c_str(), 1);
    setenv("N1_GATE", std::to_string(gate.port).c_str(), 1);
    setenv("N1_CLOSED_PORT", std::to_string(FreeLoopbackPort()).c_str(), 1);
    // The first SEND makes the script thread's message loop, which then stays.
    WriteFile(directory.Path("server.frk"),
              R"frk(SEND "x" SIMPLE PORT ENV("N1_CLOSED_PORT") STATUS S;
LISTEN CALL "ONMSG" PORT ENV("N1_PORT") KEY "k" STATUS S;
LISTEN CALL "ONBUSY" PORT ENV("N1_SIMPLE_PORT") SIMPLE STATUS S2;
LOG "listen: " & S & " " & S2;

PROC ONMSG:
  GETMESSAGE M;
  IF M(1) = "STOP" THEN DO; REPLY "bye"; LISTEN STOP; EXITPROC; END;
  REPLY "got " & M(1);
RETURN;

PROC ONBUSY:
  GETMESSAGE M;
  SEND "wait" SIMPLE PORT ENV("N1_GATE") REPLY R STATUS S;
  REPLY "done";
RETURN;
)frk");
    BackgroundProgram server("/bin/sh",
                             {"sh", "-c", "ulimit -n 256 && exec \"$0\" -q @\"$1\"", kFrelk,
                              directory.Path("server.frk")},
                             directory.Path("server.out"));
    ASSERT_TRUE(WaitForListener(server, port)) << ReadFileBytes(directory.Path("server.out"));
    ASSERT_TRUE(WaitForListener(server, simplePort));
    const std::string portText = std::to_string(port);
    const ProgramRun first =
        RunProgram(directory, kSend, {"FrelkSend", "-t", portText, "-k", "k", "first"});
    ASSERT_EQ(AfterBanner(first.out), "got first\n\n");
    const pid_t serverProcess = server.Process();
    const std::vector<std::string> baseline = OpenDescriptors(serverProcess);

    const std::vector<int> held = ConnectMany(port, kAttempts);
    const int busy = Connect(simplePort);
    ASSERT_GE(busy, 0) << ReadFileBytes(directory.Path("server.out"));
    const char request[] = "first line\r\n";
    ASSERT_EQ(send(busy, request, sizeof request - 1, MSG_NOSIGNAL),
              static_cast<ssize_t>(sizeof request - 1));
    ASSERT_TRUE(gate.WaitForRequest());
    const long long written = static_cast<long long>(
        WriteUntilBlocked(busy, "line of a pipelining client\r\n", kPipelined));
    const long resident = ResidentKilobytes(serverProcess);
    EXPECT_LT(written, kPipelined);
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, kMaxResidentKilobytes);
    EXPECT_TRUE(server.IsRunning());
    gate.Release();
    EXPECT_TRUE(ClosedByPeer(busy));
    close(busy);
    // The crowd drops its connections with a reset: a closing handshake that met the server's
    // full accept queue would reach it only with the next of the kernel's retransmissions,
    // which back off to tens of seconds, while a reset ends the server's side at once.
    for (const int descriptor : held) {
        DropConnection(descriptor);
    }

    // The held connections' tasks end as their clients go.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (OpenDescriptors(serverProcess).size() > baseline.size() &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::vector<std::string> left = OpenDescriptors(serverProcess);
    EXPECT_LE(left.size(), baseline.size()) << "before: " << testing::PrintToString(baseline)
                                            << "\nafter: " << testing::PrintToString(left);
    const ProgramRun after =
        RunProgram(directory, kSend, {"FrelkSend", "-t", portText, "-k", "k", "after"});
    EXPECT_EQ(AfterBanner(after.out), "got after\n\n");
    const ProgramRun stop =
        RunProgram(directory, kSend, {"FrelkSend", "-t", portText, "-k", "k", "STOP"});
    EXPECT_EQ(AfterBanner(stop.out), "bye\n\n");
    EXPECT_EQ(server.Wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(ReadFileBytes(directory.Path("server.out")).rfind("listen: OK OK\n", 0), 0u);
}

// A LISTEN whose procedure name is empty stops the run at its first message, as a name that
// no procedure has does.
TEST(Messaging, ListenWithoutProcedureNameStopsAtTheFirstMessage) {
    TempDirectory directory;
    const int port = FreeLoopbackPort();
    setenv("N8_PORT", std::to_string(port).c_str(), 1);
    WriteFile(directory.Path("server.frk"),
              "P = \"\";\nLISTEN CALL P PORT ENV(\"N8_PORT\") KEY \"k\" STATUS S;\n"
              "LOG \"listen: \" & S;\n");
    BackgroundProgram server(kFrelk, {"Frelk", "-q", "@" + directory.Path("server.frk")},
                             directory.Path("server.out"));
    ASSERT_TRUE(WaitForListener(server, port)) << ReadFileBytes(directory.Path("server.out"));
    RunProgram(directory, kSend, {"FrelkSend", "-t", std::to_string(port), "-k", "k", "x"});
    EXPECT_EQ(server.Wait(std::chrono::seconds(60)), 1);
    EXPECT_EQ(ReadFileBytes(directory.Path("server.out")),
              "listen: OK\n"
              "PROGRAM INTERRUPTED: Undefined procedure name in background processing: \n");
}
