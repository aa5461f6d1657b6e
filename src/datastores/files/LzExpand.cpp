/*
 * Rebuilds the data one byte at a time through put, which also stores each byte in a circular
 * window that later references copy from. Input shorter than the header, or without the marks and
 * mode 'A', is returned as a copy. The loops end at the size from the header or at the end of the
 * input.
 */
#include "datastores/files/LzExpand.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::string_view kMagic("SZDD\x88\xF0\x27\x33", 8);
constexpr size_t kHeaderSize = 14;
constexpr size_t kWindowSize = 4096;
constexpr size_t kFirstPosition = kWindowSize - 16;
constexpr size_t kMinimumMatch = 3;

uint32_t OriginalSize(std::string_view file) {
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i) {
        // Starts with the highest byte, at offset 13, because the size is stored little-endian.
        size = size << 8 | static_cast<unsigned char>(file[10 + i]);
    }
    return size;
}

}  // namespace

std::string LzExpand(std::string_view file) {
    if (file.size() < kHeaderSize || file.substr(0, kMagic.size()) != kMagic || file[8] != 'A') {
        return std::string(file);
    }
    const uint32_t size = OriginalSize(file);
    std::string out;
    std::array<unsigned char, kWindowSize> window;
    window.fill(' ');
    size_t position = kFirstPosition;
    size_t in = kHeaderSize;
    auto put = [&](unsigned char c) {
        out.push_back(static_cast<char>(c));
        window[position] = c;
        position = (position + 1) % kWindowSize;
    };
    while (in < file.size() && out.size() < size) {
        const auto flags = static_cast<unsigned char>(file[in++]);
        for (int bit = 0; bit < 8 && in < file.size() && out.size() < size; ++bit) {
            if ((flags >> bit & 1) != 0) {
                put(static_cast<unsigned char>(file[in++]));
                continue;
            }
            if (in + 1 >= file.size()) {
                in = file.size();
                break;
            }
            const auto low = static_cast<unsigned char>(file[in]);
            const auto high = static_cast<unsigned char>(file[in + 1]);
            in += 2;
            // The high nibble of the second byte gives offset bits 8 to 11 and the low nibble the
            // length less 3: bytes 0x10 0xF2 mean offset 0xF10, length 5.
            size_t offset = low | (high & 0xF0u) << 4;
            const size_t length = (high & 0x0Fu) + kMinimumMatch;
            for (size_t n = 0; n < length && out.size() < size; ++n) {
                // Reading after each put lets a reference overlap its own output, which repeats a
                // short run.
                put(window[offset]);
                offset = (offset + 1) % kWindowSize;
            }
        }
    }
    return out;
}
