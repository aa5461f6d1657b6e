#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "network/IpConnectionData.h"

// The receiving side of a connection's byte stream: gathers the decoded bytes as they arrive
// and cuts complete messages out of them, in binary mode (framed, typed elements) or in text
// mode (CR LF lines). Bytes that do not yet form a whole header, length or element wait for
// more.
//
// Everything here comes from the network: a negative or oversized length, an unknown element
// type, a section whose elements overrun its size, or a message beyond the limits below puts
// the assembler into its failed state, in which it drops its input and yields nothing more
// until it is reset.
class IpMessageAssembler {
public:
    static constexpr int64_t kMaxMessageSize = 64 * 1024 * 1024;
    static constexpr int32_t kMaxElements = 1024 * 1024;

    // Drops the input and the message under way; clears the failed state.
    void Reset();
    void Append(const char* bytes, int length);

    // The count of bytes that have arrived and are not parsed yet.
    size_t QueuedBytes() const { return input.size() - offset; }
    // Bytes of a message have come that do not make a whole one yet (after a take that found
    // none: otherwise the bytes may be whole messages still to take).
    bool HasMessageUnderWay() const { return QueuedBytes() > 0 || frame.sectionCount >= 0; }
    // The bytes that have not been parsed yet, for the label check that runs before any
    // parsing; the check may remove bytes from the front.
    std::string& PendingInput();

    // The next complete message, or null (then Failed() tells an error from a wait for more).
    // Binary mode gives at most one message per call; text mode gives every complete line
    // found, one Text element each, as one message.
    std::unique_ptr<IpConnectionData> TakeBinary();
    std::unique_ptr<IpConnectionData> TakeText();
    bool Failed() const { return failed; }
    // The bytes text mode has looked at in search of line ends since the last reset: each byte
    // once, however many pieces its line came in.
    size_t ScannedBytes() const { return scannedBytes; }

private:
    enum class Step { kWait, kGoOn, kComplete };

    Step ParseHeader();
    Step ParseSectionSize();
    Step ParseElement();
    bool Available(size_t count) const { return input.size() - offset >= count; }
    int32_t ReadInt32();
    void Fail();
    void Compact();
    // The end of the line under way, or npos.
    size_t FindLineEnd();
    static void AppendWithoutCarriageReturns(std::string_view bytes, TextString& line);

    // Where the message under way stands; every message starts from these values.
    struct Frame {
        int32_t sectionCount = -1;  // -1: the header is not read yet
        int64_t bytesLeft = -1;     // -1: the section's size is not read yet
        int64_t messageSize = 0;
    };

    std::string input;
    size_t offset = 0;
    // The bytes after offset known to hold no line end.
    size_t lineScanned = 0;
    size_t scannedBytes = 0;
    std::unique_ptr<IpConnectionData> message;
    Frame frame;
    bool failed = false;
};
