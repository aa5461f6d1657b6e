#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a bitmap file made for a test: the file header, an info header of the given
// size (or a core header for 12), the masks when given, the colour table, and the bits as they
// are. The file header's offset of the bits is computed unless one is given.
struct BitmapTestFile {
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> colors;  // 0xRRGGBB
    std::vector<uint32_t> masks;
    std::vector<uint8_t> bits;
    int64_t bitsOffset = -1;

    std::string Bytes() const {
        std::string header;
        Put32(header, headerSize);
        if (headerSize == 12) {
            Put16(header, static_cast<uint16_t>(width));
            Put16(header, static_cast<uint16_t>(height));
            Put16(header, 1);
            Put16(header, bitCount);
        } else {
            Put32(header, static_cast<uint32_t>(width));
            Put32(header, static_cast<uint32_t>(height));
            Put16(header, 1);
            Put16(header, bitCount);
            Put32(header, compression);
            Put32(header, static_cast<uint32_t>(bits.size()));
            Put32(header, 2835);
            Put32(header, 2835);
            Put32(header, colorsUsed);
            Put32(header, 0);
            header.resize(headerSize, '\0');
        }
        // Masks close a header of 52 bytes or more, else they follow it.
        std::string maskBytes;
        for (uint32_t mask : masks) {
            Put32(maskBytes, mask);
        }
        if (headerSize >= 52) {
            header.replace(40, maskBytes.size(), maskBytes);
        } else {
            header += maskBytes;
        }
        for (uint32_t color : colors) {
            header.push_back(static_cast<char>(color & 0xFF));
            header.push_back(static_cast<char>((color >> 8) & 0xFF));
            header.push_back(static_cast<char>((color >> 16) & 0xFF));
            if (headerSize != 12) {
                header.push_back('\0');
            }
        }
        std::string file = "BM";
        Put32(file, static_cast<uint32_t>(14 + header.size() + bits.size()));
        Put32(file, 0);
        Put32(file, bitsOffset >= 0 ? static_cast<uint32_t>(bitsOffset)
                                    : static_cast<uint32_t>(14 + header.size()));
        return file + header + std::string(bits.begin(), bits.end());
    }

    // Uncompressed 24-bit bits of one colour, rows padded to 4 bytes.
    static std::vector<uint8_t> Filled24(int32_t width, int32_t height, uint32_t color) {
        std::vector<uint8_t> bits;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                bits.push_back(static_cast<uint8_t>(color & 0xFF));
                bits.push_back(static_cast<uint8_t>((color >> 8) & 0xFF));
                bits.push_back(static_cast<uint8_t>((color >> 16) & 0xFF));
            }
            bits.resize((bits.size() + 3) / 4 * 4, 0);
        }
        return bits;
    }

private:
    static void Put16(std::string& to, uint16_t value) {
        to.push_back(static_cast<char>(value & 0xFF));
        to.push_back(static_cast<char>(value >> 8));
    }
    static void Put32(std::string& to, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            to.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }
};
