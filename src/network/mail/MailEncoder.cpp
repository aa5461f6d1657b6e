/*
 * Turns a stream of bytes into Base64 lines, three bytes to four characters. Add feeds Encode,
 * which sends full groups to EncodeGroup and keeps the 0 to 2 bytes left over in carry for the
 * next call. Finish must come last, since only it encodes that rest with padding and hands over
 * the output.
 */
#include "network/mail/MailEncoder.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupSize = 3;
// The characters of a full output line: 18 groups of four.
constexpr size_t kLineLength = 72;

}  // namespace

// The next group starts the first line, and with it the line's length.
void MailEncoder::Reset() {
    output.clear();
    hasLine = false;
    carry.clear();
}

void MailEncoder::Add(const char* bytes, size_t length) {
    Encode(bytes, length);
    if (!binary) {
        Encode("\r\n", 2);
    }
}

void MailEncoder::Finish(std::string& target) {
    if (!carry.empty()) {
        EncodeGroup(reinterpret_cast<const unsigned char*>(carry.data()), carry.size());
    }
    if (hasLine) {
        output += "\r\n";
    }
    target += output;
    Reset();
}

void MailEncoder::Encode(const char* bytes, size_t length) {
    const auto* next = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = next + length;
    // Bytes left from the call before come first in the stream, so their group is filled up before
    // whole groups are read straight from the input.
    while (!carry.empty() && carry.size() < kGroupSize && next != end) {
        carry.push_back(static_cast<char>(*next++));
    }
    if (carry.size() == kGroupSize) {
        EncodeGroup(reinterpret_cast<const unsigned char*>(carry.data()), kGroupSize);
        carry.clear();
    }
    for (; end - next >= static_cast<ptrdiff_t>(kGroupSize); next += kGroupSize) {
        EncodeGroup(next, kGroupSize);
    }
    carry.append(reinterpret_cast<const char*>(next), static_cast<size_t>(end - next));
}

// A group of 1 or 2 bytes is the last one and gets its padding.
void MailEncoder::EncodeGroup(const unsigned char* group, size_t count) {
    // The line break is written only when another group follows, so Finish alone ends the last
    // line and no empty line appears.
    if (!hasLine || lineLength >= kLineLength) {
        if (hasLine) {
            output += "\r\n";
        }
        hasLine = true;
        lineLength = 0;
    }
    // The single byte 0x4D gives bits 0x4D0000, so the indexes 19 and 16 and two pads: "TQ==".
    const unsigned bits = (unsigned{group[0]} << 16) | (count > 1 ? unsigned{group[1]} << 8 : 0) |
                          (count > 2 ? unsigned{group[2]} : 0);
    output += kAlphabet[(bits >> 18) & 0x3F];
    output += kAlphabet[(bits >> 12) & 0x3F];
    output += count > 1 ? kAlphabet[(bits >> 6) & 0x3F] : '=';
    output += count > 2 ? kAlphabet[bits & 0x3F] : '=';
    lineLength += 4;
}
