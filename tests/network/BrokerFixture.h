/*
 * Runs a real broker on a background thread and gives a test the moves of both sides: a provider
 * signs on and replies, a caller greets, calls or asks for status. SetUp starts the thread and
 * goes on only once both listeners have logged their start; TearDown stops the broker, then joins.
 * The log is how a test waits for the broker's progress, because its lines arrive while the test
 * blocks in BrokerLog. Timeouts follow the atomic clock, so a test reaches them by adding seconds
 * instead of sleeping.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/BrokerWirePeer.h"
#include "network/IpConnectionDataElement.h"
#include "network/service/ServiceBroker.h"
#include "support/FreeLoopbackPort.h"

// A broker on a thread of the test, on free ports, with a clock the test sets; and blocking
// providers and callers that speak to it byte for byte.

inline constexpr int32_t kGreeting = 0xCEFD2F;
inline constexpr int32_t kSignOnTag = 0x1B76F03;
// Opens a message that carries no name or password; calls with an empty name and password reach
// the provider that sent it.
inline constexpr int32_t kBareReadyTag = 0x35AF726;

// The elements of a message as texts, a Long as its decimal value.
inline std::vector<std::string> Elements(IpConnectionData message) {
    std::vector<std::string> elements;
    while (!message.IsEmpty()) {
        // The Long 1 and the text "1" both come out as "1", so a comparison of these texts can't
        // tell the two kinds apart.
        if (message.GetFirstKind() == IpConnectionDataElement::Long) {
            int32_t value = 0;
            message.GetNextLong(value);
            elements.push_back(std::to_string(value));
        } else {
            std::string text;
            message.GetNextText(text);
            elements.push_back(text);
        }
    }
    return elements;
}

using Strings = std::vector<std::string>;

// The lines a broker logs, kept for a test that waits for them.
class BrokerLog {
public:
    // The function keeps a pointer to this log, so the log must outlive the broker that writes
    // through it.
    BrokerConnectionList::Logger Writer() {
        return [this](const TextString& line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line.GetText());
            changed.notify_all();
        };
    }
    // Waits until done(lines) holds, for a minute at most (a large message takes a sanitizer
    // build on a loaded machine seconds); its last answer.
    template <class Done>
    bool WaitUntil(Done done) {
        // done runs with the mutex held and must not call Lines(), which would lock it again.
        // Lines logged before the wait count too, as done is asked first.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return done(lines); });
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
};

class BrokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        serverPort = FreeLoopbackPort();
        clientPort = FreeLoopbackPort();
        thread = std::thread([this] { broker.StartProgram(serverPort, clientPort); });
        ASSERT_TRUE(
            WaitForLog("Client listener for port " + std::to_string(clientPort) + " started"));
        ASSERT_TRUE(
            WaitForLog("Service listener for port " + std::to_string(serverPort) + " started"));
    }
    void TearDown() override {
        // StartProgram occupies the thread until the broker is stopped, so joining first would
        // hang.
        broker.Stop();
        thread.join();
    }

    // Counts over the whole log, not from this call on: to wait for a repeat of a line, pass the
    // total number expected.
    bool WaitForLog(const std::string& line, int count = 1) {
        return log.WaitUntil([&](const std::vector<std::string>& lines) {
            return std::count(lines.begin(), lines.end(), line) >= count;
        });
    }
    int LogCount(const std::string& line) {
        const std::vector<std::string> lines = log.Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    std::unique_ptr<BrokerWirePeer> SignOn(const char* service, const char* password,
                                           const Strings& variables = {}) {
        auto provider = std::make_unique<BrokerWirePeer>(ServiceConnectionSocket::kProviderLinkKey);
        EXPECT_TRUE(provider->Connect(serverPort));
        IpConnectionData signOn;
        // The count goes ahead of the names and tells the broker how many to read.
        signOn << kSignOnTag << service << password << static_cast<int32_t>(variables.size());
        for (const std::string& variable : variables) {
            signOn << variable.c_str();
        }
        provider->Send(signOn);
        const std::string line = std::string("service '") + service + "' connected";
        // Sign-ons under one name log identical lines. The second "svc" therefore waits for two of
        // them; waiting for one would return at once on the first provider's line.
        signedOn[line] += 1;
        EXPECT_TRUE(WaitForLog(line, signedOn[line]));
        return provider;
    }

    std::unique_ptr<BrokerWirePeer> Greet() {
        auto caller = std::make_unique<BrokerWirePeer>(ServiceConnectionSocket::kCallerLinkKey);
        EXPECT_TRUE(caller->Connect(clientPort));
        IpConnectionData greeting;
        greeting << kGreeting;
        caller->Send(greeting);
        // Reads the "OK" here, so the next message a test receives from this caller answers its
        // request.
        std::unique_ptr<IpConnectionData> answer = caller->Receive();
        EXPECT_TRUE(answer != nullptr);
        if (answer) {
            EXPECT_EQ(Elements(*answer), Strings{"OK"});
        }
        return caller;
    }

    // A CALL with one variable "in" of the given lines.
    std::unique_ptr<BrokerWirePeer> Call(const char* service, const char* password,
                                         int32_t waitSeconds, const Strings& lines) {
        std::unique_ptr<BrokerWirePeer> caller = Greet();
        IpConnectionData request;
        request << "CALL" << service << password << waitSeconds << int32_t{1} << "in";
        for (const std::string& line : lines) {
            request << line.c_str();
        }
        // Ends the variable's lines, and is sent even when there are none: {"a", "b"} gives "in",
        // "a", "b", -1 and {} gives "in", -1.
        request << int32_t{-1};
        caller->Send(request);
        return caller;
    }

    std::unique_ptr<BrokerWirePeer> Status(const char* service, const char* password) {
        std::unique_ptr<BrokerWirePeer> caller = Greet();
        IpConnectionData request;
        request << "STATUS" << service << password;
        caller->Send(request);
        return caller;
    }

    // A reply is two messages: the result, then a Long that is 0 when the provider stays for the
    // next call and non-zero when it signs off.
    static void Reply(BrokerWirePeer& provider, const char* value, int32_t afterReply = 0) {
        IpConnectionData reply;
        reply << "OK" << int32_t{1} << "out" << value << int32_t{-1};
        provider.Send(reply);
        IpConnectionData after;
        after << afterReply;
        provider.Send(after);
    }

    static Strings Received(BrokerWirePeer& peer) {
        std::unique_ptr<IpConnectionData> message = peer.Receive();
        // A closed or silent peer gives one odd element, so the comparison fails with a readable
        // text instead of reading through null.
        return message ? Elements(*message) : Strings{"(nothing)"};
    }

    // Runs the call while the provider, on another thread, answers the request it receives with
    // the reply and stays signed on; the request's elements.
    template <typename CallWork>
    static Strings ServedBy(BrokerWirePeer& provider, const IpConnectionData& reply,
                            CallWork call) {
        // Written by the serving thread and read only after the join, so it needs no lock.
        Strings request;
        std::thread serving([&] {
            request = Received(provider);
            provider.Send(reply);
            IpConnectionData after;
            after << int32_t{0};
            provider.Send(after);
        });
        call();
        serving.join();
        return request;
    }

    // In seconds, and atomic because the test moves it while the broker's thread reads it.
    std::atomic<int64_t> now{1000};
    int serverPort = 0;
    int clientPort = 0;
    // Stands before the broker, whose constructor takes the log's writer; it is also destroyed
    // after it.
    BrokerLog log;
    std::map<std::string, int> signedOn;
    ServiceBroker broker{log.Writer(), false, [this] { return now.load(); }};
    std::thread thread;
};
