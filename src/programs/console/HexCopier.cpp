#include "programs/console/HexCopier.h"

#include <string>

#include "foundation/ExternalFileException.h"

namespace {

// 0..15, or -1 for a character that is no hexadecimal digit.
int HexDigitOf(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

void HexCopier::Copy(ExternalFile& input, ExternalFile& output) {
    for (;;) {
        const int count = input.ReadBinary(inputBlock.data(), kBlockSize);
        if (count == 0) {
            return;
        }
        const int length = Convert(input, count);
        output.WriteBinary(GetResult(), length);
        bytesRead += count;
        bytesWritten += length;
    }
}

int HexCopier::Convert(ExternalFile& input, int count) {
    switch (conversion) {
        case kToHex:
            return EncodeBlock(count);
        case kToBinary:
            return DecodeBlock(input, count);
        case kCopy:
            break;
    }
    return count;
}

const char* HexCopier::GetResult() const {
    return conversion == kToHex ? hexBlock.data() : inputBlock.data();
}

int HexCopier::EncodeBlock(int count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(inputBlock[i]);
        hexBlock[2 * i] = kDigits[byte >> 4];
        hexBlock[2 * i + 1] = kDigits[byte & 0x0F];
    }
    return 2 * count;
}

// Decodes the digit pairs in place; a last single character is dropped (only the file's last
// block can end in one). Any other character that is no digit stops the copy: read as a digit
// it would shift or corrupt every byte after it, as a line break in a hex file would.
int HexCopier::DecodeBlock(ExternalFile& input, int count) {
    const int pairs = count / 2;
    for (int i = 0; i < pairs; ++i) {
        const int high = HexDigitOf(inputBlock[2 * i]);
        const int low = HexDigitOf(inputBlock[2 * i + 1]);
        if (high < 0 || low < 0) {
            const int64_t offset = bytesRead + 2 * i + (high < 0 ? 0 : 1);
            const std::string text =
                "Not a hexadecimal digit at offset " + std::to_string(offset) + " of the file";
            throw ExternalFileException(input.GetFullName(), text.c_str());
        }
        inputBlock[i] = static_cast<char>(16 * high + low);
    }
    return pairs;
}
