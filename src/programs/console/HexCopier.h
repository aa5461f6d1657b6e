#pragma once

#include <array>
#include <cstdint>

#include "foundation/ExternalFile.h"

// Copies one open binary file into another block by block, writing every byte as two
// upper-case hexadecimal digits, every pair of digits as the byte it stands for, or every byte
// unchanged, and counts the bytes on both sides.
class HexCopier {
public:
    enum Conversion { kCopy, kToHex, kToBinary };

    // Input blocks have this even size, so digit pairs never straddle two blocks.
    static constexpr int kBlockSize = 10240;

    explicit HexCopier(Conversion conversion) : conversion(conversion) {}

    // Reads the input to its end. A file error, and in kToBinary a character that is no
    // hexadecimal digit, throws ExternalFileException.
    void Copy(ExternalFile& input, ExternalFile& output);

    int64_t GetBytesRead() const { return bytesRead; }
    int64_t GetBytesWritten() const { return bytesWritten; }

private:
    // Converts the block just read; returns the length of the result.
    int Convert(ExternalFile& input, int count);
    int EncodeBlock(int count);
    int DecodeBlock(ExternalFile& input, int count);
    const char* GetResult() const;

    Conversion conversion;
    int64_t bytesRead = 0;
    int64_t bytesWritten = 0;
    std::array<char, kBlockSize> inputBlock{};
    std::array<char, 2 * kBlockSize> hexBlock{};
};
