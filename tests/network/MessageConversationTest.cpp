#include "network/MessageConversation.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/tasking/EventObject.h"
#include "platform/tasking/MessageLoop.h"
#include "support/LoopbackListener.h"

namespace {

constexpr int kWaitMs = 60000;
const char* const kClosed = "Server closed network connection";

// Accepts the conversation's connection and reads until some bytes have come; -1 when nothing
// came in time. The caller closes the connection.
int AcceptFirstBytes(const LoopbackListener& listener) {
    pollfd waiting{listener.Descriptor(), POLLIN, 0};
    if (poll(&waiting, 1, kWaitMs) != 1) {
        return -1;
    }
    const int connection = accept(listener.Descriptor(), nullptr, nullptr);
    pollfd reading{connection, POLLIN, 0};
    char bytes[256];
    if (connection < 0 || poll(&reading, 1, kWaitMs) != 1 ||
        recv(connection, bytes, sizeof bytes, 0) <= 0) {
        close(connection);
        return -1;
    }
    return connection;
}

// A conversation on a thread of its own with a server that reads the question and never
// answers; what ends the wait comes from the test.
class SilentServerTalk {
public:
    explicit SilentServerTalk(MessageConversation& talk) : talk(talk) {}
    ~SilentServerTalk() { Finish(); }

    void Start() {
        thread = std::thread([this] {
            threadId = platform::MessageLoop::CurrentThreadId();
            answer = talk.Run(
                "127.0.0.1", listener.Port(),
                [](IpConnectionData& message, TextString&) {
                    message.AddText("question");
                    return true;
                },
                reply);
            // A quit request that ended the conversation stays for the thread's own loop.
            platform::Message message;
            while (platform::MessageLoop::Current().PeekMessage(message, true)) {
                if (message.message == platform::WM_QUIT) {
                    quitCode = static_cast<int>(message.wParam);
                }
            }
        });
    }
    // The question has reached the server: the conversation waits for its reply.
    bool QuestionArrived() {
        connection = AcceptFirstBytes(listener);
        return connection >= 0;
    }
    void Finish() {
        if (thread.joinable()) {
            thread.join();
        }
        if (connection >= 0) {
            close(connection);
            connection = -1;
        }
    }

    LoopbackListener listener;
    std::atomic<platform::ThreadId> threadId{0};
    TextString answer;
    std::unique_ptr<IpConnectionData> reply;
    int quitCode = -1;

private:
    MessageConversation& talk;
    std::thread thread;
    int connection = -1;
};

}  // namespace

// A cancel ends a conversation that waits for its reply at once, with the text of a closed
// connection, and no reply.
TEST(MessageConversation, CancelEndsTheWaitForTheReply) {
    MessageConversation talk(false);
    SilentServerTalk running(talk);
    ASSERT_TRUE(running.listener.IsListening());
    running.Start();
    ASSERT_TRUE(running.QuestionArrived());
    talk.Cancel();
    running.Finish();
    EXPECT_STREQ(running.answer.GetText(), kClosed);
    EXPECT_FALSE(running.reply);
    EXPECT_EQ(running.quitCode, -1);
}

// A server that took the connection and the question and never answers: the wait ends with
// the text of a missing answer, not of a connect that did not come through.
TEST(MessageConversation, AServerThatNeverAnswersRunsOutOfTime) {
    MessageConversation talk(false, std::chrono::milliseconds(1000));
    SilentServerTalk running(talk);
    ASSERT_TRUE(running.listener.IsListening());
    running.Start();
    ASSERT_TRUE(running.QuestionArrived());
    running.Finish();
    EXPECT_STREQ(running.answer.GetText(), "No answer from the host in time");
    EXPECT_FALSE(running.reply);
}

// A conversation cancelled before it runs connects to nobody; so does one whose stop is
// signalled, which ends it already while its host's name is looked up.
TEST(MessageConversation, CancelOrStopBeforeTheRunEndsItUnstarted) {
    for (const bool stopped : {false, true}) {
        LoopbackListener listener;
        ASSERT_TRUE(listener.IsListening());
        MessageConversation talk(false, std::chrono::milliseconds(1000));
        platform::EventObject stop(true, stopped);
        talk.SetStop(&stop);
        if (!stopped) {
            talk.Cancel();
        }
        bool composed = false;
        std::unique_ptr<IpConnectionData> reply;
        const TextString answer = talk.Run(
            stopped ? "localhost" : "127.0.0.1", listener.Port(),
            [&composed](IpConnectionData&, TextString&) {
                composed = true;
                return true;
            },
            reply);
        EXPECT_STREQ(answer.GetText(), kClosed) << stopped;
        EXPECT_FALSE(composed) << stopped;
        pollfd waiting{listener.Descriptor(), POLLIN, 0};
        EXPECT_EQ(poll(&waiting, 1, 0), 0) << stopped;
    }
}

// A request to quit the thread's loop ends the conversation and stays queued, with its code,
// for the loop it was meant for.
TEST(MessageConversation, QuitRequestEndsTheConversationAndStaysQueued) {
    MessageConversation talk(false);
    SilentServerTalk running(talk);
    ASSERT_TRUE(running.listener.IsListening());
    running.Start();
    ASSERT_TRUE(running.QuestionArrived());
    ASSERT_TRUE(
        platform::MessageLoop::PostThreadMessage(running.threadId, platform::WM_QUIT, 7, 0));
    running.Finish();
    EXPECT_STREQ(running.answer.GetText(), kClosed);
    EXPECT_FALSE(running.reply);
    EXPECT_EQ(running.quitCode, 7);
}

// A question that cannot be composed ends the conversation with the composer's text, and the
// connection goes without a word.
TEST(MessageConversation, ComposerFailureGivesItsTextAndSendsNothing) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    MessageConversation talk(true);
    std::unique_ptr<IpConnectionData> reply;
    const TextString answer = talk.Run(
        "127.0.0.1", listener.Port(),
        [](IpConnectionData& message, TextString& error) {
            message.AddText("never sent");
            error = "IO error reading the lines";
            return false;
        },
        reply);
    EXPECT_STREQ(answer.GetText(), "IO error reading the lines");
    EXPECT_FALSE(reply);
    pollfd waiting{listener.Descriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, kWaitMs), 1);
    const int connection = accept(listener.Descriptor(), nullptr, nullptr);
    ASSERT_GE(connection, 0);
    char byte = 0;
    pollfd reading{connection, POLLIN, 0};
    ASSERT_EQ(poll(&reading, 1, kWaitMs), 1);
    EXPECT_EQ(recv(connection, &byte, 1, 0), 0);
    close(connection);
}

// The reply wait is a limit on silence, not on the whole reply: a 2 MB reply line that keeps
// coming, piece by piece over twice the wait, arrives whole; one that stops after its first
// half ends the wait once the server has been silent for it.
TEST(MessageConversation, AReplyThatKeepsComingIsWaitedForToItsEnd) {
    constexpr int kPieces = 40;
    constexpr size_t kPieceBytes = 50 * 1024;
    constexpr auto kReplyWait = std::chrono::milliseconds(2000);
    constexpr auto kGap = std::chrono::milliseconds(100);
    for (const bool whole : {true, false}) {
        LoopbackListener listener;
        ASSERT_TRUE(listener.IsListening());
        std::thread server([&listener, whole, kGap] {
            const int connection = AcceptFirstBytes(listener);
            if (connection < 0) {
                return;
            }
            const std::string piece(kPieceBytes, 'r');
            for (int sent = 0; sent < (whole ? kPieces : kPieces / 2); ++sent) {
                send(connection, piece.data(), piece.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(kGap);
            }
            if (whole) {
                send(connection, "\r\n", 2, MSG_NOSIGNAL);
            }
            // Until the conversation has gone.
            char byte = 0;
            pollfd reading{connection, POLLIN, 0};
            while (poll(&reading, 1, kWaitMs) == 1 && recv(connection, &byte, 1, 0) > 0) {
            }
            close(connection);
        });
        MessageConversation talk(true, kReplyWait);
        std::unique_ptr<IpConnectionData> reply;
        const auto start = std::chrono::steady_clock::now();
        const TextString answer = talk.Run(
            "127.0.0.1", listener.Port(),
            [](IpConnectionData& message, TextString&) {
                message.AddText("question");
                return true;
            },
            reply);
        const auto took = std::chrono::steady_clock::now() - start;
        server.join();
        if (whole) {
            EXPECT_STREQ(answer.GetText(), "OK");
            ASSERT_TRUE(reply);
            TextString line;
            ASSERT_TRUE(reply->GetNextText(line));
            EXPECT_EQ(static_cast<size_t>(line.GetLength()), kPieces * kPieceBytes);
        } else {
            EXPECT_STREQ(answer.GetText(), "No answer from the host in time");
            EXPECT_FALSE(reply);
            EXPECT_GE(took, kReplyWait + kGap * (kPieces / 2 - 1));
        }
    }
}

// While the question is still going out, the server's taking of it is its sign, whether the
// question waits in the conversation's queue or has left it for the system's buffer at once: a
// server that takes the first part of the question slowly, over longer than the wait, and the
// rest at once is waited for. (Its receive buffer is small: a 10 MB question still waits to go
// out while the server reads slowly, a 2 MB one lies in the system's send buffer.) The wait
// leaves room for the conversation's own work before its first look, handing the question to
// the system, which a sanitizer build on a loaded machine stretches to seconds.
TEST(MessageConversation, AServerThatKeepsTakingTheQuestionIsWaitedFor) {
    struct Case {
        size_t questionBytes;
        size_t slowBytes;
        int receiveBuffer;
        size_t pieceBytes;
        std::chrono::milliseconds gap;
        std::chrono::milliseconds wait;
    };
    constexpr size_t kMegabyte = 1024 * 1024;
    for (const Case& slow : {
             Case{10 * kMegabyte, 3 * kMegabyte, 64 * 1024, 16 * 1024,
                  std::chrono::milliseconds(50), std::chrono::milliseconds(6000)},
             Case{2 * kMegabyte, 2 * kMegabyte, 16 * 1024, 16 * 1024, std::chrono::milliseconds(80),
                  std::chrono::milliseconds(4000)},
         }) {
        SCOPED_TRACE(slow.questionBytes);
        LoopbackListener listener;
        ASSERT_TRUE(listener.IsListening());
        setsockopt(listener.Descriptor(), SOL_SOCKET, SO_RCVBUF, &slow.receiveBuffer,
                   sizeof slow.receiveBuffer);
        std::thread server([&listener, &slow] {
            const int connection = AcceptFirstBytes(listener);
            if (connection < 0) {
                return;
            }
            std::string piece(slow.pieceBytes, '\0');
            pollfd reading{connection, POLLIN, 0};
            size_t taken = 0;
            ssize_t received = 0;
            while (poll(&reading, 1, kWaitMs) == 1 &&
                   (received = recv(connection, piece.data(), piece.size(), 0)) > 0 &&
                   piece[static_cast<size_t>(received) - 1] != '\n') {
                taken += static_cast<size_t>(received);
                if (taken < slow.slowBytes) {
                    std::this_thread::sleep_for(slow.gap);
                }
            }
            send(connection, "answer\r\n", 8, MSG_NOSIGNAL);
            char byte = 0;
            while (poll(&reading, 1, kWaitMs) == 1 && recv(connection, &byte, 1, 0) > 0) {
            }
            close(connection);
        });
        MessageConversation talk(true, slow.wait);
        std::unique_ptr<IpConnectionData> reply;
        const TextString answer = talk.Run(
            "127.0.0.1", listener.Port(),
            [&slow](IpConnectionData& message, TextString&) {
                const std::string question(slow.questionBytes, 'q');
                message.AddText(question.data(), static_cast<int>(question.size()));
                return true;
            },
            reply);
        server.join();
        EXPECT_STREQ(answer.GetText(), "OK");
        TextString line;
        ASSERT_TRUE(reply && reply->GetNextText(line));
        EXPECT_STREQ(line.GetText(), "answer");
    }
}
