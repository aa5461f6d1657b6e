#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One message of the gateway link of the socket RFC layer: a list of items, each a run of bytes.
// On the wire a 4-byte little-endian payload length comes first, then every item as its 4-byte
// little-endian length and its bytes.
class RfcFrame {
public:
    static constexpr size_t kLengthBytes = 4;
    static constexpr size_t kMaxPayloadBytes = 32 * 1024 * 1024;
    // Each item costs a string beside its bytes, which empty items would multiply.
    static constexpr size_t kMaxItems = 128 * 1024;

    RfcFrame& Add(std::string_view item);
    const std::vector<std::string>& Items() const { return items; }
    // The whole message, length word first.
    std::string Encode() const;
    // Reads a payload (without its length word); false, with no items, when it is malformed or
    // has more than kMaxItems items.
    bool Decode(std::string_view payload);
    // The payload length of a message from its first kLengthBytes bytes.
    static uint32_t PayloadLength(const char* lengthWord);

private:
    std::vector<std::string> items;
};
