#include "programs/console/HexCopier.h"

#include <string>

#include "foundation/ExternalFileException.h"
#include "foundation/HexDigits.h"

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
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(inputBlock[i]);
        hexBlock[2 * i] = UpperHexDigit(byte >> 4);
        hexBlock[2 * i + 1] = UpperHexDigit(byte);
    }
    return 2 * count;
}

// Decodes the digit pairs in place; a last single character is dropped (only the file's last
// block can end in one). Any other character that is no digit stops the copy: read as a digit
// it would shift or corrupt every byte after it, as a line break in a hex file would.
int HexCopier::DecodeBlock(ExternalFile& input, int count) {
    const int pairs = count / 2;
    for (int i = 0; i < pairs; ++i) {
        const int high = ParseHexDigit(inputBlock[2 * i]);
        const int low = ParseHexDigit(inputBlock[2 * i + 1]);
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
