#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/TextString.h"
#include "platform/icmp/IcmpEcho.h"

namespace platform {
class WaitObject;
}

// One PING statement's host, counters and the text of its last failed attempt.
class PingService {
public:
    // Sends one echo request and waits for its answer, or until the stop (null: none) is
    // signalled.
    using EchoSender =
        std::function<platform::IcmpEchoResult(const in_addr& destination, const std::string& data,
                                               uint32_t timeoutMs, platform::WaitObject* stop)>;

    static constexpr int32_t kLargestData = 8032;
    static constexpr int kTimeToLive = 64;

    explicit PingService(TextString host, EchoSender sender = SystemEcho);

    // count attempts, periodSeconds apart; true when at least one reply came. A signalled stop
    // (null: none) ends the pauses between them, and the attempts with their waits.
    bool Run(int32_t count, int32_t periodSeconds, int32_t timeoutMs, int32_t dataSize,
             platform::WaitObject* stop = nullptr);
    // One attempt; on failure the message says why.
    bool Echo(int32_t& roundTripMs, int32_t timeoutMs, int32_t dataSize,
              platform::WaitObject* stop);

    int32_t GetReplyCount() const { return replies; }
    // Whole milliseconds; 0 without replies.
    int32_t GetAverageTime() const { return replies > 0 ? totalTime / replies : 0; }
    const TextString& GetMessage() const { return message; }

    // The text of an echo status code.
    static TextString StatusText(int32_t code);

private:
    static platform::IcmpEchoResult SystemEcho(const in_addr& destination, const std::string& data,
                                               uint32_t timeoutMs, platform::WaitObject* stop);
    // The pause between attempts; false when the stop came first.
    static bool Pause(int32_t seconds, platform::WaitObject* stop);
    // 0, WSAEINVAL when the host does not resolve, WSAEINTR when the stop came first.
    int32_t Resolve(in_addr& destination, platform::WaitObject* stop) const;

    TextString host;
    EchoSender sender;
    TextString message;
    int32_t replies = 0;
    int32_t totalTime = 0;
};
