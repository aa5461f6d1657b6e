/*
 * Cuts messages out of a growing input buffer. Parsing moves an offset forward, and the consumed
 * front is erased once per take, not once per element. Binary parsing keeps its position in the
 * frame and its finished elements in the message, so it can stop wherever bytes are missing and go
 * on after the next Append. Text parsing remembers only how far it has searched.
 */
#include "network/IpMessageAssembler.h"

#include "foundation/LittleEndian.h"

void IpMessageAssembler::Reset() {
    *this = IpMessageAssembler();
}

void IpMessageAssembler::Append(const char* bytes, int length) {
    if (failed || length <= 0) {
        return;
    }
    input.append(bytes, static_cast<size_t>(length));
}

std::string& IpMessageAssembler::PendingInput() {
    // The caller works on the front of the string, so the parsed bytes must be gone first.
    Compact();
    // The caller may change the bytes; a search for a line end starts afresh.
    lineScanned = 0;
    return input;
}

std::unique_ptr<IpConnectionData> IpMessageAssembler::TakeBinary() {
    if (failed) {
        return nullptr;
    }
    if (!message) {
        message = std::make_unique<IpConnectionData>();
    }
    for (;;) {
        Step step;
        // The frame's values select the step. One section with a single Long takes 13 bytes: the
        // count 1, the size 5, then the 5-byte element. That brings bytesLeft to 0, the section
        // count drops to 0, and the message is complete.
        if (frame.sectionCount < 0) {
            step = ParseHeader();
        } else if (frame.bytesLeft < 0) {
            step = ParseSectionSize();
        } else if (frame.sectionCount == 0) {
            // A count of 0 in the header is still followed by a size, which must be 0. After a
            // last section no size is read, since bytesLeft is set to 0 below.
            step = frame.bytesLeft == 0 ? Step::kComplete : (Fail(), Step::kWait);
        } else if (frame.bytesLeft == 0) {
            --frame.sectionCount;
            frame.bytesLeft = frame.sectionCount > 0 ? -1 : 0;
            step = Step::kGoOn;
        } else {
            step = ParseElement();
        }
        if (step == Step::kWait) {
            Compact();
            return nullptr;
        }
        if (step == Step::kComplete) {
            frame = Frame();
            Compact();
            return std::move(message);
        }
    }
}

std::unique_ptr<IpConnectionData> IpMessageAssembler::TakeText() {
    if (failed) {
        return nullptr;
    }
    std::unique_ptr<IpConnectionData> lines;
    TextString line;
    for (size_t end = FindLineEnd(); end != std::string::npos; end = FindLineEnd()) {
        line.Clear();
        AppendWithoutCarriageReturns(std::string_view(input).substr(offset, end - offset), line);
        if (!lines) {
            lines = std::make_unique<IpConnectionData>();
        }
        lines->AddText(line);
        offset = end + 1;
    }
    Compact();
    // Complete lines are already cut off, so this measures only the unfinished one.
    if (input.size() > static_cast<size_t>(kMaxMessageSize)) {
        Fail();
        return nullptr;
    }
    return lines;
}

// The search goes on where the last one stopped, so a long line that arrives in many pieces
// has each of its bytes looked at once.
size_t IpMessageAssembler::FindLineEnd() {
    const size_t from = offset + lineScanned;
    const size_t end = input.find('\n', from);
    const size_t stop = end == std::string::npos ? input.size() : end + 1;
    scannedBytes += stop - from;
    // If "ab" arrives first, 2 is kept here, and after "c\n" the search starts at the "c".
    lineScanned = end == std::string::npos ? input.size() - offset : 0;
    return end;
}

// Drops every carriage return, not just one before the line end: "a\rb\r" becomes "ab".
void IpMessageAssembler::AppendWithoutCarriageReturns(std::string_view bytes, TextString& line) {
    for (size_t cr = bytes.find('\r'); cr != std::string_view::npos; cr = bytes.find('\r')) {
        line.AppendBytes(bytes.data(), static_cast<int>(cr));
        bytes.remove_prefix(cr + 1);
    }
    line.AppendBytes(bytes.data(), static_cast<int>(bytes.size()));
}

IpMessageAssembler::Step IpMessageAssembler::ParseHeader() {
    if (!Available(4)) {
        return Step::kWait;
    }
    frame.sectionCount = ReadInt32();
    // A negative count would otherwise read as a header not yet parsed.
    if (frame.sectionCount < 0) {
        Fail();
        return Step::kWait;
    }
    return Step::kGoOn;
}

IpMessageAssembler::Step IpMessageAssembler::ParseSectionSize() {
    if (!Available(4)) {
        return Step::kWait;
    }
    frame.bytesLeft = ReadInt32();
    // The sum is 64-bit and spans all sections: two of 40 MiB fail at the second size, before its
    // content is awaited.
    frame.messageSize += frame.bytesLeft;
    if (frame.bytesLeft < 0 || frame.messageSize > kMaxMessageSize) {
        Fail();
        return Step::kWait;
    }
    return Step::kGoOn;
}

// Consumes nothing until the element is whole, so a retry starts again at its type byte.
IpMessageAssembler::Step IpMessageAssembler::ParseElement() {
    if (!Available(1)) {
        return Step::kWait;
    }
    const auto type = static_cast<uint8_t>(input[offset]);
    int64_t consumed = 0;
    switch (type) {
        case IpConnectionDataElement::Bin:
        case IpConnectionDataElement::Text: {
            if (!Available(5)) {
                return Step::kWait;
            }
            const auto length = static_cast<int32_t>(
                GetLe32(reinterpret_cast<const uint8_t*>(input.data() + offset + 1)));
            // Type byte and length field take 5 bytes. The sum is 64-bit because a length near the
            // 32-bit maximum would overflow. The overrun check precedes the wait, so a bad length
            // fails at once.
            consumed = 5 + static_cast<int64_t>(length);
            if (length < 0 || consumed > frame.bytesLeft) {
                Fail();
                return Step::kWait;
            }
            if (!Available(static_cast<size_t>(consumed))) {
                return Step::kWait;
            }
            const char* bytes = input.data() + offset + 5;
            if (type == IpConnectionDataElement::Bin) {
                message->AddBinary(bytes, length);
            } else {
                message->AddText(bytes, length);
            }
            break;
        }
        case IpConnectionDataElement::Long:
            consumed = 5;
            if (consumed > frame.bytesLeft) {
                Fail();
                return Step::kWait;
            }
            if (!Available(5)) {
                return Step::kWait;
            }
            message->AddLong(static_cast<int32_t>(
                GetLe32(reinterpret_cast<const uint8_t*>(input.data() + offset + 1))));
            break;
        case IpConnectionDataElement::Closedown:
            consumed = 1;
            message->AddClosedown();
            break;
        default:
            Fail();
            return Step::kWait;
    }
    offset += static_cast<size_t>(consumed);
    frame.bytesLeft -= consumed;
    // A Closedown takes one byte, so the size limit alone would admit over 67 million elements.
    if (message->GetElementCount() > kMaxElements) {
        Fail();
        return Step::kWait;
    }
    return Step::kGoOn;
}

int32_t IpMessageAssembler::ReadInt32() {
    auto value =
        static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(input.data() + offset)));
    offset += 4;
    return value;
}

void IpMessageAssembler::Fail() {
    Reset();
    // Set after Reset, which clears the flag along with the input and the message.
    failed = true;
}

void IpMessageAssembler::Compact() {
    if (offset == 0) {
        return;
    }
    input.erase(0, offset);
    offset = 0;
}
