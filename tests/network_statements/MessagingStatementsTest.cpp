#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "support/FreeLoopbackPort.h"
#include "support/LoopbackListener.h"

namespace {

// LISTEN STOP with a port stops the listener of that port and no other. A SEND with a wrong key
// tells without the script's procedure whether a listener is there: it closes the connection.
TEST(MessagingStatements, ListenStopWithAPortStopsThatListenerAlone) {
    const std::string stopped = std::to_string(FreeLoopbackPort());
    const std::string kept = std::to_string(FreeLoopbackPort());
    InterpreterCoreScript script;
    const std::string text = "LISTEN CALL \"P\" PORT \"" + stopped + "\" STATUS S1; " +
                             "LISTEN CALL \"P\" PORT \"" + kept + "\" STATUS S2; " +
                             "LISTEN STOP PORT \"" + stopped + "\"; " + "SEND \"x\" PORT \"" +
                             stopped + "\" KEY \"wrong\" STATUS S3; " + "SEND \"x\" PORT \"" +
                             kept + "\" KEY \"wrong\" STATUS S4; " +
                             "LISTEN STOP; "
                             "R = S1 & \"|\" & S2 & \"|\" & S3 & \"|\" & S4; "
                             "PROC P: X = 1; RETURN;";
    EXPECT_EQ(script.Evaluate(text, "R"),
              "OK|OK|The network could not make the connection|Server closed network connection");
}

// Connects to the loopback port, trying again while nothing listens there yet; -1 when
// nothing does within a minute.
int ConnectWhenListening(int port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            return descriptor;
        }
        close(descriptor);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Everything the peer sends until it closes; what came when it stays open for a minute.
std::string ReadToTheEnd(int descriptor) {
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    pollfd reading{descriptor, POLLIN, 0};
    while (poll(&reading, 1, 60000) == 1) {
        const ssize_t count = recv(descriptor, buffer.data(), buffer.size(), 0);
        if (count <= 0) {
            break;
        }
        bytes.append(buffer.data(), static_cast<size_t>(count));
    }
    return bytes;
}

// Without TO a message goes to this machine; without a port, or with an empty one or one of 0,
// to port 5500. A port is read whole: "5.5E3" is 5500.
TEST(MessagingStatements, SendWithoutAPortReachesTheStandardPortHere) {
    for (const char* statement :
         {"SEND \"x\" STATUS S;", "SEND \"x\" PORT \"0\" STATUS S;",
          "SEND \"x\" TO \"\" PORT \"\" STATUS S;", "SEND \"x\" PORT \"5.5E3\" STATUS S;"}) {
        const LoopbackListener standard(5500);
        if (!standard.IsListening()) {
            GTEST_SKIP() << "port 5500 is taken";
        }
        pollfd waiting{standard.Descriptor(), POLLIN, 0};
        bool accepted = false;
        std::thread serving([&] {
            if (poll(&waiting, 1, 10000) == 1) {
                const int connection = accept(standard.Descriptor(), nullptr, nullptr);
                accepted = connection >= 0;
                close(connection);
            }
        });
        InterpreterCoreScript script;
        const std::string status = script.Evaluate(statement, "S");
        serving.join();
        EXPECT_TRUE(accepted) << statement << " " << status;
    }
}

// A port that is no whole number, or lies beyond every port, fails the SEND with its status:
// it never reaches a port cut from it.
TEST(MessagingStatements, SendToAPortThatIsNoWholeNumberFails) {
    for (const char* port : {"5500.9", "1e12", "1E400", "none", "5500abc"}) {
        InterpreterCoreScript script;
        const std::string status =
            script.Evaluate(std::string("SEND \"x\" PORT \"") + port + "\" STATUS S;", "S");
        EXPECT_NE(status, "OK") << port;
        EXPECT_NE(status, "") << port;
    }
}

// A stop of the run ends a SEND that waits for its reply at once: the run does not wait out
// the send's time.
TEST(MessagingStatements, AStopEndsASendThatWaitsForItsReply) {
    const LoopbackListener silent;
    ASSERT_TRUE(silent.IsListening());
    InterpreterCoreScript script;
    std::promise<Language*> sending;
    script.Before(ActionClassId::SendExpressionAction,
                  [&](ActionEnvironment&) { sending.set_value(&script.RunLanguage()); });
    const std::string text = "SEND \"x\" PORT \"" + std::to_string(silent.Port()) + "\" STATUS S;";
    std::promise<int32_t> result;
    std::thread run([&] { result.set_value(script.Run(text.c_str())); });
    std::future<Language*> started = sending.get_future();
    ASSERT_EQ(started.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The connection waits in the listener's backlog: the SEND is waiting for its reply.
    pollfd connected{silent.Descriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&connected, 1, 10000), 1);
    const auto stop = std::chrono::steady_clock::now();
    started.get()->StopProgram(1, "Cancelled by user");
    std::future<int32_t> ended = result.get_future();
    const bool endedInTime = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    run.join();
    EXPECT_TRUE(endedInTime);
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(10));
    EXPECT_EQ(ended.get(), 1);
}

// The reply a SIMPLE listener gives to one line sent on a new connection; "refused" when nothing
// listens on the port.
std::string ReplyTo(int port, const std::string& line, bool waitForListener) {
    int client = -1;
    if (waitForListener) {
        client = ConnectWhenListening(port);
    } else {
        client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(client);
            client = -1;
        }
    }
    if (client < 0) {
        return "refused";
    }
    const std::string request = line + "\r\n";
    send(client, request.data(), request.size(), MSG_NOSIGNAL);
    shutdown(client, SHUT_WR);
    const std::string reply = ReadToTheEnd(client);
    close(client);
    return reply;
}

// LISTEN STOP drops the port's procedure with its listener: a client that comes after it is
// refused and runs the procedure no more, while the other port's listener still serves.
TEST(MessagingStatements, AfterListenStopNoMessageRunsThePortsProcedure) {
    const int stopped = FreeLoopbackPort();
    const int kept = FreeLoopbackPort();
    InterpreterCoreScript script;
    const std::string text = "LISTEN CALL \"P\" PORT \"" + std::to_string(stopped) +
                             "\" SIMPLE; LISTEN CALL \"P\" PORT \"" + std::to_string(kept) +
                             "\" SIMPLE; "
                             "PROC P: GETMESSAGE M PORT Q; R = R & M(1) & \"@\" & Q & \"|\"; "
                             "IF M(1) = \"stop\" THEN LISTEN STOP PORT \"" +
                             std::to_string(stopped) +
                             "\"; REPLY \"ok\"; IF M(1) = \"end\" THEN STOP; RETURN;";
    std::string ran;
    std::thread listening([&] { ran = script.Evaluate(text, "R"); });
    EXPECT_EQ(ReplyTo(stopped, "stop", true), "ok\r\n");
    EXPECT_EQ(ReplyTo(stopped, "late", false), "refused");
    EXPECT_EQ(ReplyTo(kept, "end", true), "ok\r\n");
    listening.join();
    EXPECT_EQ(ran, "stop@" + std::to_string(stopped) + "|end@" + std::to_string(kept) + "|");
}

// A SIMPLE client that sends its line and ends its side of the stream still gets the reply.
TEST(MessagingStatements, ClientThatEndsItsStreamGetsTheReply) {
    const int port = FreeLoopbackPort();
    InterpreterCoreScript script;
    const std::string text = "LISTEN CALL \"P\" PORT \"" + std::to_string(port) +
                             "\" SIMPLE STATUS S; "
                             "PROC P: GETMESSAGE M; REPLY \"got \" & M(1) STATUS R; LISTEN STOP; "
                             "RETURN;";
    std::string replied;
    std::thread listening([&] { replied = script.Evaluate(text, "R"); });
    const int client = ConnectWhenListening(port);
    EXPECT_GE(client, 0);
    if (client >= 0) {
        const std::string line = "hello\r\n";
        EXPECT_EQ(send(client, line.data(), line.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(line.size()));
        shutdown(client, SHUT_WR);
        EXPECT_EQ(ReadToTheEnd(client), "got hello\r\n");
        close(client);
    }
    listening.join();
    EXPECT_EQ(replied, "OK");
}

// A long reply goes out whole before a SIMPLE connection closes: to a client that reads as it
// comes, and to a SEND. REPLY hands it over and says OK; a client that resets the connection
// halfway is no failure of the REPLY, which has returned by then, and the run goes on, but the
// lost reply fails the run at its end.
TEST(MessagingStatements, ALongSimpleReplyArrivesWholeBeforeItsConnectionCloses) {
    const int port = FreeLoopbackPort();
    const std::string portText = std::to_string(port);
    const std::string line = "0123456789abcdef";
    constexpr size_t kReplyBytes = 16 * 1000000;
    InterpreterCoreScript script;
    const std::string text = "LISTEN CALL \"P\" PORT \"" + portText +
                             "\" SIMPLE; "
                             "PROC P: GETMESSAGE M; REPLY REPEAT(M(1), 1000000) STATUS R; "
                             "A = A & R & \"|\"; N = N + 1; IF N = 4 THEN LISTEN STOP; RETURN;";
    std::string ending;
    std::thread listening([&] { ending = script.Evaluate(text, "A"); });

    const int reader = ConnectWhenListening(port);
    ASSERT_GE(reader, 0);
    const std::string request = line + "\r\n";
    EXPECT_EQ(send(reader, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    const std::string reply = ReadToTheEnd(reader);
    close(reader);
    EXPECT_EQ(reply.size(), kReplyBytes + 2);
    EXPECT_TRUE(reply.starts_with(line) && reply.ends_with(line + "\r\n"));

    InterpreterCoreScript sender;
    EXPECT_EQ(sender.Evaluate("SEND \"" + line + "\" SIMPLE PORT \"" + portText +
                                  "\" REPLY Q STATUS S; V = S & \" \" & LENGTH(Q(1));",
                              "V"),
              "OK " + std::to_string(kReplyBytes));

    // The client takes little at a time, and resets once the reply has begun.
    const int resetting = ConnectWhenListening(port);
    ASSERT_GE(resetting, 0);
    const int small = 4096;
    setsockopt(resetting, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    EXPECT_EQ(send(resetting, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    char first[16];
    pollfd replying{resetting, POLLIN, 0};
    EXPECT_EQ(poll(&replying, 1, 60000), 1);
    EXPECT_GT(recv(resetting, first, sizeof first, 0), 0);
    const linger reset{1, 0};
    setsockopt(resetting, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(resetting);

    // The last client comes after the reset, which the run's end would otherwise report as its
    // failure.
    EXPECT_EQ(sender.Evaluate("SEND \"x\" SIMPLE PORT \"" + portText +
                                  "\" REPLY Q STATUS S; V = S & \" \" & LENGTH(Q(1));",
                              "V"),
              "OK 1000000");
    listening.join();
    // The lost reply fails the run: said as found during the run, or at its end when a loaded
    // machine lets the last message reach the script before the server has seen the reset.
    EXPECT_TRUE(ending == "<LISTEN replies not sent during the run>" ||
                ending == "<LISTEN replies not sent at the end of the run>")
        << ending;
    EXPECT_EQ(script.Variable("A").GetText().GetText(), std::string("OK|OK|OK|OK|"));
}

// The descriptors this process has open.
size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// REPLY says at once what is known: "OK" for a client that is connected, which the reply then
// reaches, and "Client not connected" for one that has gone before it.
TEST(MessagingStatements, ReplyToAClientThatHasGoneSaysSoAtOnce) {
    const int port = FreeLoopbackPort();
    InterpreterCoreScript script;
    std::atomic<int> gone{-1};
    std::promise<bool> serverEnded;
    // Before the first REPLY its client resets, and the server's end of the connection goes.
    script.Before(ActionClassId::ReplyExpressionAction, [&](ActionEnvironment&) {
        const int client = gone.exchange(-1);
        if (client < 0) {
            return;
        }
        const size_t before = OpenDescriptors();
        const linger reset{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(client);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (OpenDescriptors() > before - 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        serverEnded.set_value(OpenDescriptors() <= before - 2);
    });
    const std::string text = "LISTEN CALL \"P\" PORT \"" + std::to_string(port) +
                             "\" SIMPLE; "
                             "PROC P: GETMESSAGE M; REPLY \"got \" & M(1) STATUS R; "
                             "A = A & R & \"|\"; IF M(1) = \"last\" THEN LISTEN STOP; RETURN;";
    std::string statuses;
    std::thread listening([&] { statuses = script.Evaluate(text, "A"); });
    const int client = ConnectWhenListening(port);
    ASSERT_GE(client, 0);
    gone = client;
    const std::string first = "first\r\n";
    EXPECT_EQ(send(client, first.data(), first.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(first.size()));
    std::future<bool> ended = serverEnded.get_future();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(ended.get());
    const int last = ConnectWhenListening(port);
    ASSERT_GE(last, 0);
    const std::string request = "last\r\n";
    EXPECT_EQ(send(last, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    EXPECT_EQ(ReadToTheEnd(last), "got last\r\n");
    close(last);
    listening.join();
    EXPECT_EQ(statuses, "Client not connected|OK|");
}

}  // namespace
