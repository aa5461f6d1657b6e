/*
 * Converts identifiers between their 16-byte form and the braced registry text. Parsing checks the
 * length and punctuation first, then reads each group of digits at its fixed position.
 */
#include "platform/dispatch/Guid.h"

#include <cstdio>

namespace platform {
namespace {

// Gives -1 for a character that is no hexadecimal digit, which ReadHex takes as failure.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads `digits` hexadecimal digits at `position`; false when one is not a digit.
bool ReadHex(std::string_view text, size_t position, size_t digits, uint32_t& value) {
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        int digit = HexDigit(text[position + i]);
        if (digit < 0) {
            return false;
        }
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 16 | 15 = 31.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

}  // namespace

std::optional<Guid> Guid::Parse(std::string_view text) {
    constexpr size_t kLength = 38;
    // The size is tested first because the indexing here and in ReadHex has no bounds check of its
    // own.
    if (text.size() != kLength || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    Guid guid;
    uint32_t value = 0;
    if (!ReadHex(text, 1, 8, guid.data1) || !ReadHex(text, 10, 4, value)) {
        return std::nullopt;
    }
    guid.data2 = static_cast<uint16_t>(value);
    if (!ReadHex(text, 15, 4, value)) {
        return std::nullopt;
    }
    guid.data3 = static_cast<uint16_t>(value);
    // Bytes are two digits apart; the step from 22 to 25 skips the dash at 24.
    static constexpr size_t kByteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (size_t i = 0; i < 8; ++i) {
        if (!ReadHex(text, kByteOffsets[i], 2, value)) {
            return std::nullopt;
        }
        guid.data4[i] = static_cast<uint8_t>(value);
    }
    return guid;
}

std::string Guid::ToString() const {
    // 38 characters and the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(data1), data2, data3, data4[0], data4[1], data4[2],
                  data4[3], data4[4], data4[5], data4[6], data4[7]);
    return text;
}

}  // namespace platform
