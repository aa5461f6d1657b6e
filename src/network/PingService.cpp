/*
 * Sends a series of echo requests to one host and keeps the number of replies and the sum of their
 * round trips. Run drives the attempts and the pauses between them; each attempt goes through
 * Echo, which looks the host up anew, builds the request data and hands both to the sender given
 * at construction. A failed attempt leaves its text in message and the series goes on. The stop is
 * passed down to the pause, the lookup and the sender.
 */
#include "network/PingService.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/DebugTracer.h"
#include "platform/sockets/Ipv4Address.h"
#include "platform/sockets/SocketError.h"
#include "platform/tasking/WaitObject.h"

namespace {

// The request data runs through the printable characters from blank to '}' and again.
constexpr int kFirstDataByte = 32;
// Counted from 32, 94 values end at 125, the '}'; the byte at offset 94 is a blank again.
constexpr int kDataCycle = 94;

struct StatusEntry {
    int32_t code;
    const char* text;
};

constexpr StatusEntry kStatusTexts[] = {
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
};

// The size must not be negative: the cast to size_t would turn it into a huge length. Echo clamps
// it before the call.
std::string RequestData(int32_t size) {
    std::string data(static_cast<size_t>(size), ' ');
    for (size_t j = 0; j < data.size(); ++j) {
        data[j] = static_cast<char>(kFirstDataByte + static_cast<int>(j % kDataCycle));
    }
    return data;
}

}  // namespace

PingService::PingService(TextString host, EchoSender sender)
    : host(std::move(host)), sender(std::move(sender)) {}

platform::IcmpEchoResult PingService::SystemEcho(const in_addr& destination,
                                                 const std::string& data, uint32_t timeoutMs,
                                                 platform::WaitObject* stop) {
    return platform::SendIcmpEcho(destination, data, timeoutMs, kTimeToLive, stop);
}

TextString PingService::StatusText(int32_t code) {
    for (const StatusEntry& entry : kStatusTexts) {
        if (entry.code == code) {
            return TextString(entry.text);
        }
    }
    // A code outside the table gives an empty text.
    return TextString();
}

bool PingService::Run(int32_t count, int32_t periodSeconds, int32_t timeoutMs, int32_t dataSize,
                      platform::WaitObject* stop) {
    FRELK_TRACE(DebugTracer::kNetwork, "PingService", "Run(%s,%ld,%ld,%ld) - start", host.GetText(),
                static_cast<long>(count), static_cast<long>(periodSeconds),
                static_cast<long>(timeoutMs));
    // Only the counters start afresh; message keeps the text of an earlier failure, even when this
    // run succeeds.
    replies = 0;
    totalTime = 0;
    for (int32_t attempt = 0; attempt < count; ++attempt) {
        // No pause comes before the first attempt, so 3 attempts have 2 pauses. A stop here still
        // leaves the replies counted so far as the result.
        if (attempt > 0 && !Pause(periodSeconds, stop)) {
            break;
        }
        int32_t roundTripMs = 0;
        if (!Echo(roundTripMs, timeoutMs, dataSize, stop) || roundTripMs < 0) {
            continue;
        }
        ++replies;
        totalTime += roundTripMs;
    }
    return replies > 0;
}

bool PingService::Pause(int32_t seconds, platform::WaitObject* stop) {
    // The product is taken in 64 bits: 5000000 seconds are 5000000000 milliseconds, more than 32
    // bits hold. The cap stays one below INFINITE, so that a long pause is not taken for an
    // endless one.
    const int64_t milliseconds = std::min<int64_t>(int64_t{seconds} * 1000, platform::INFINITE - 1);
    return platform::PauseUnlessStopped(static_cast<uint32_t>(milliseconds), stop);
}

int32_t PingService::Resolve(in_addr& destination, platform::WaitObject* stop) const {
    if (host.IsEmpty()) {
        return platform::WSAEINVAL;
    }
    // The limited broadcast address is taken as it stands, every other text is resolved.
    if (host == "255.255.255.255") {
        destination.s_addr = INADDR_BROADCAST;
        return 0;
    }
    sockaddr_in address{};
    const int32_t error = platform::ResolveIpv4Address(host.GetText(), 0, address, stop);
    destination = address.sin_addr;
    return error;
}

bool PingService::Echo(int32_t& roundTripMs, int32_t timeoutMs, int32_t dataSize,
                       platform::WaitObject* stop) {
    in_addr destination{};
    if (const int32_t error = Resolve(destination, stop)) {
        message = error == platform::WSAEINTR ? TextString(std::strerror(EINTR))
                                              : TextString("Invalid address or hostname");
        return false;
    }
    const platform::IcmpEchoResult result =
        sender(destination, RequestData(std::clamp(dataSize, 0, kLargestData)),
               static_cast<uint32_t>(timeoutMs), stop);
    if (result.status == platform::kIcmpSuccess) {
        roundTripMs = result.roundTripMs;
        return true;
    }
    // A negative status is explained by the errno value in systemError, any other by the table.
    message = result.status < 0 ? TextString(std::strerror(result.systemError))
                                : StatusText(result.status);
    return false;
}
