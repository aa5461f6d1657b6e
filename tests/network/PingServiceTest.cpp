/*
 * Checks how a ping run turns the outcomes of its echo attempts into a reply count, an average
 * time, a message and a success flag. Most tests hand the service a scripted sender that returns
 * prepared results and records each request, so they need no network; the last two leave the
 * sender out and send real echoes to loopback. The status texts are also checked directly, code by
 * code. A scripted sender points back at the object that made it, so each test declares that
 * object before the service and thereby destroys it after.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "network/PingService.h"
#include "platform/tasking/EventObject.h"

namespace {

// Answers the attempts with the results in turn and records what it was asked.
struct FakeEcho {
    explicit FakeEcho(std::vector<platform::IcmpEchoResult> results)
        : results(std::move(results)) {}

    std::vector<platform::IcmpEchoResult> results;
    // The three records grow together: entries at one index belong to the same attempt.
    std::vector<std::string> destinations;
    std::vector<std::string> data;
    std::vector<uint32_t> timeouts;

    PingService::EchoSender Sender() {
        // Captures this, so the FakeEcho must neither move nor die while the sender is in use.
        return [this](const in_addr& destination, const std::string& bytes, uint32_t timeoutMs,
                      platform::WaitObject*) {
            char text[INET_ADDRSTRLEN];
            destinations.push_back(inet_ntop(AF_INET, &destination, text, sizeof text));
            data.push_back(bytes);
            timeouts.push_back(timeoutMs);
            // The destination is already recorded here, so size minus one is the zero-based
            // attempt. The modulo starts the results over when they run out: a single result
            // answers every attempt, and an empty list would divide by zero.
            return results[(destinations.size() - 1) % results.size()];
        };
    }
};

platform::IcmpEchoResult Reply(int32_t roundTripMs) {
    return {platform::kIcmpSuccess, 0, roundTripMs};
}

platform::IcmpEchoResult Failure(int32_t status, int systemError = 0) {
    return {status, systemError, 0};
}

TEST(PingServiceTest, CountsRepliesAndAveragesTheirTimes) {
    FakeEcho echo{{Reply(10), Failure(platform::kIcmpRequestTimedOut), Reply(21)}};
    PingService ping(TextString("127.0.0.1"), echo.Sender());
    EXPECT_TRUE(ping.Run(3, 0, 500, 100));
    EXPECT_EQ(ping.GetReplyCount(), 2);
    // Only the two replies enter the average, and the division drops the fraction: (10 + 21) / 2
    // gives 15. Counting the timed-out attempt as well would give 10.
    EXPECT_EQ(ping.GetAverageTime(), 15);
    // The failed attempt's text stays, though the statement reports OK.
    EXPECT_STREQ(ping.GetMessage().GetText(), "Timed Out");
    EXPECT_EQ(echo.destinations, std::vector<std::string>(3, "127.0.0.1"));
    EXPECT_EQ(echo.timeouts[0], 500u);
    ASSERT_EQ(echo.data[0].size(), 100u);
    // The data counts up from the space, character 32. Index 93 is therefore 32 + 93 = 125, the
    // closing brace, and index 94 starts again at the space, a cycle of 94 characters.
    EXPECT_EQ(echo.data[0].substr(0, 3), " !\"");
    EXPECT_EQ(echo.data[0][93], '}');
    EXPECT_EQ(echo.data[0][94], ' ');
}

TEST(PingServiceTest, FailuresLeaveTheLastAttemptsText) {
    struct Case {
        const char* host;
        platform::IcmpEchoResult result;
        // A string rather than a pointer, because strerror may reuse its buffer on a later call.
        std::string message;
    };
    // A status of -1 takes its text from the system error beside it. The unresolvable host is
    // paired with a good reply, so a count of zero shows that the reply was not used; names under
    // .invalid are reserved never to resolve.
    const Case cases[] = {
        {"127.0.0.1", Failure(platform::kIcmpDestinationHostUnreachable), "Host Unrechable"},
        {"127.0.0.1", Failure(platform::kIcmpDestinationProtocolUnreachable),
         "Destination Prot Unreachable"},
        {"127.0.0.1", Failure(platform::kIcmpDestinationNetUnreachable), "Net Unreachable"},
        {"127.0.0.1", Failure(platform::kIcmpDestinationPortUnreachable),
         "Destination Port Unreachable"},
        {"127.0.0.1", Failure(platform::kIcmpPacketTooBig), "Packet Too Big"},
        {"127.0.0.1", Failure(platform::kIcmpBadRoute), "Bad Route"},
        {"127.0.0.1", Failure(platform::kIcmpTtlExpiredTransit), "TTL Expired (Transit)"},
        {"127.0.0.1", Failure(platform::kIcmpTtlExpiredReassembly), "TTL Expired (Reassembly)"},
        {"127.0.0.1", Failure(platform::kIcmpParameterProblem), "Parameter Problem"},
        {"127.0.0.1", Failure(platform::kIcmpSourceQuench), "Source Quench"},
        {"127.0.0.1", Failure(platform::kIcmpGeneralFailure), "General Failure"},
        {"127.0.0.1", Failure(-1, EPERM), std::strerror(EPERM)},
        // A reply that took less than no time is not counted.
        {"127.0.0.1", Reply(-1), ""},
        {"no.such.host.invalid", Reply(1), "Invalid address or hostname"},
        {"", Reply(1), "Invalid address or hostname"},
    };
    for (const Case& c : cases) {
        FakeEcho echo{{c.result}};
        PingService ping(TextString(c.host), echo.Sender());
        EXPECT_FALSE(ping.Run(2, 0, 100, 32)) << c.message;
        EXPECT_EQ(ping.GetReplyCount(), 0);
        EXPECT_EQ(ping.GetAverageTime(), 0);
        EXPECT_EQ(std::string(ping.GetMessage().GetText()), c.message);
    }
}

// Codes without a text, such as 0 for success, give an empty one and not a fallback.
TEST(PingServiceTest, EachStatusCodeReadsAsItsText) {
    const std::pair<int32_t, const char*> texts[] = {
        {11001, "Buffer Too Small"},
        {11002, "Net Unreachable"},
        {11003, "Host Unrechable"},
        {11004, "Destination Prot Unreachable"},
        {11005, "Destination Port Unreachable"},
        {11006, "no resource available"},
        {11007, "Bad Option"},
        {11008, "Hardware Error"},
        {11009, "Packet Too Big"},
        {11010, "Timed Out"},
        {11011, "Bad Request"},
        {11012, "Bad Route"},
        {11013, "TTL Expired (Transit)"},
        {11014, "TTL Expired (Reassembly)"},
        {11015, "Parameter Problem"},
        {11016, "Source Quench"},
        {11017, "Option Too Big"},
        {11018, "Bad Destination"},
        {11019, "Address Deleted"},
        {11020, "Specific MTU Change"},
        {11021, "MTU Change"},
        {11022, "IP Unload"},
        {11050, "General Failure"},
        {11255, "Pending Operation"},
        {11023, ""},
        {0, ""},
    };
    for (const auto& [code, text] : texts) {
        EXPECT_STREQ(PingService::StatusText(code).GetText(), text) << code;
    }
}

TEST(PingServiceTest, TheBroadcastAddressIsTakenAsItStandsAndDataIsBounded) {
    // A round trip of 0 ms still counts as a reply, unlike the negative time among the failures.
    FakeEcho echo{{Reply(0)}};
    PingService ping(TextString("255.255.255.255"), echo.Sender());
    EXPECT_TRUE(ping.Run(1, 0, 100, 100000));
    // This address has all bits set, the same value inet_addr returns for text it cannot parse, so
    // it is easily mistaken for a bad address.
    EXPECT_EQ(echo.destinations[0], "255.255.255.255");
    EXPECT_EQ(echo.data[0].size(), static_cast<size_t>(PingService::kLargestData));
    // A size of none or below sends an echo without data.
    for (const int32_t size : {0, -5}) {
        EXPECT_TRUE(ping.Run(1, 0, 100, size));
        EXPECT_EQ(echo.data.back(), "") << size;
    }
}

TEST(PingServiceTest, AttemptsArePeriodSecondsApart) {
    FakeEcho echo{{Reply(1)}};
    PingService ping(TextString("127.0.0.1"), echo.Sender());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ping.Run(2, 1, 100, 32));
    // Two attempts have one period between them. Only a lower bound is checked, so a slow machine
    // cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(PingServiceTest, LoopbackAnswersARealEcho) {
    PingService ping(TextString("127.0.0.1"));
    EXPECT_TRUE(ping.Run(1, 1, 5000, 32)) << ping.GetMessage().GetText();
    EXPECT_EQ(ping.GetReplyCount(), 1);
}

// A stop ends the wait for the echo's reply, here before loopback's reply, which comes at once,
// can end it; the attempts after it are not made.
TEST(PingServiceTest, AStopEndsTheWaitForARealEcho) {
    // Signalled from the start, so the stop is already there when the first wait begins.
    platform::EventObject stop(true, true);
    PingService ping(TextString("127.0.0.1"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ping.Run(3, 5, 5000, 32, &stop));
    // Four seconds is less than both the 5000 ms timeout and the 5 second period, so neither can
    // have been waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(ping.GetReplyCount(), 0);
    EXPECT_STREQ(ping.GetMessage().GetText(), std::strerror(EINTR));
}

}  // namespace
