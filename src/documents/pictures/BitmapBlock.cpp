/*
 * Reads a BMP file into a block that holds everything after the file header, and finds the color
 * table, channel masks and pixel bits in it. The steps run in a fixed order, since each starts
 * from what the one before found: header, masks, table, bits. Stored offsets count from the start
 * of the block, not of the file. A step that fails makes the whole result empty.
 */
#include "documents/pictures/BitmapBlock.h"

#include <cstdlib>

#include "foundation/LittleEndian.h"

namespace {

uint16_t GetLe16(const uint8_t* at) {
    // BMP numbers have the low byte first: 34 12 in hex gives 0x1234.
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

bool IsKnownDepth(int32_t bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
           bitCount == 32;
}

bool IsKnownCompression(uint32_t compression, int32_t bitCount) {
    switch (compression) {
        case BitmapBlock::kRgb:
            return true;
        case BitmapBlock::kRle8:
            return bitCount == 8;
        case BitmapBlock::kRle4:
            return bitCount == 4;
        case BitmapBlock::kBitFields:
            return bitCount == 16 || bitCount == 32;
        default:
            return false;
    }
}

}  // namespace

std::optional<BitmapBlock> BitmapBlock::FromFile(std::span<const uint8_t> file) {
    if (file.size() < kFileHeaderSize || file.size() > kMaxFileSize || file[0] != 'B' ||
        file[1] != 'M') {
        return std::nullopt;
    }
    BitmapBlock block;
    block.bytes.assign(file.begin() + kFileHeaderSize, file.end());
    std::size_t tableStart = 0;
    if (!block.ReadHeader() || !block.ReadMasks(tableStart)) {
        return std::nullopt;
    }
    const std::size_t entrySize = block.coreHeader ? 3 : 4;
    const std::size_t tableSize = static_cast<std::size_t>(block.colorCount) * entrySize;
    // The subtraction cannot wrap, because ReadHeader and ReadMasks have made sure that tableStart
    // lies within the bytes.
    if (tableSize > block.bytes.size() - tableStart) {
        return std::nullopt;
    }
    block.tableOffset = tableStart;
    if (!block.PlaceBits(GetLe32(file.data() + 10), tableStart + tableSize)) {
        return std::nullopt;
    }
    return block;
}

bool BitmapBlock::ReadHeader() {
    if (bytes.size() < 4) {
        return false;
    }
    const uint8_t* header = bytes.data();
    const uint32_t size = GetLe32(header);
    uint32_t colorsUsed = 0;
    // The core header has unsigned 16-bit sides and neither a compression nor a color count field,
    // so those keep their initial values.
    if (size == kCoreHeaderSize && bytes.size() >= kCoreHeaderSize) {
        coreHeader = true;
        width = GetLe16(header + 4);
        height = GetLe16(header + 6);
        bitCount = GetLe16(header + 10);
    } else if (size >= kInfoHeaderSize && size <= bytes.size()) {
        // Both sides are signed here. The sign is kept, as a negative height means that the top
        // row comes first; size checks use the absolute values.
        width = static_cast<int32_t>(GetLe32(header + 4));
        height = static_cast<int32_t>(GetLe32(header + 8));
        bitCount = GetLe16(header + 14);
        compression = GetLe32(header + 16);
        colorsUsed = GetLe32(header + 32);
    } else {
        return false;
    }
    headerSize = size;
    if (!IsKnownDepth(bitCount) || !IsKnownCompression(compression, bitCount) ||
        (coreHeader && bitCount == 16) || (coreHeader && bitCount == 32)) {
        return false;
    }
    // Widened before abs, since the lowest 32-bit value has no positive counterpart in 32 bits.
    // The product of two such sides also fits in 64 bits.
    const int64_t side = std::abs(int64_t{width});
    const int64_t rows = std::abs(int64_t{height});
    if (side > kMaxSide || rows > kMaxSide || side * rows > kMaxPixels) {
        return false;
    }
    if (!coreHeader && colorsUsed != 0) {
        // A table larger than the file fails below; this only keeps the count in range.
        if (colorsUsed > bytes.size()) {
            return false;
        }
        colorCount = static_cast<int32_t>(colorsUsed);
    } else {
        // No count given means a full table for the depth: 16 colors at 4 bits, 256 at 8, none
        // above 8.
        colorCount = bitCount <= 8 ? 1 << bitCount : 0;
    }
    return true;
}

// Sets the red, green and blue masks, in that order, and moves tableStart past masks that stand
// between header and color table. Depths up to 8 and 24 bits leave the masks untouched.
bool BitmapBlock::ReadMasks(std::size_t& tableStart) {
    tableStart = headerSize;
    if (bitCount == 16 && compression == kRgb) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bitCount == 32 && compression == kRgb) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    } else if (compression == kBitFields) {
        // The masks close an info header of 52 bytes or more, else they follow it.
        const std::size_t at = kInfoHeaderSize;
        // The masks are at the same place either way. Only behind the short header do they lie
        // outside it, so the table then starts at 40 + 12 = 52.
        if (headerSize == kInfoHeaderSize) {
            if (bytes.size() - headerSize < 12) {
                return false;
            }
            tableStart += 12;
        } else if (headerSize < at + 12) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            masks[i] = GetLe32(bytes.data() + at + 4 * i);
        }
    }
    return true;
}

bool BitmapBlock::PlaceBits(uint32_t fileBitsOffset, std::size_t tableEnd) {
    bitsOffset = tableEnd;
    // The file header's offset of the bits holds when it lies after the table and in the file.
    if (fileBitsOffset >= kFileHeaderSize + tableEnd &&
        fileBitsOffset - kFileHeaderSize <= bytes.size()) {
        // The file's offset counts the file header, which the block has dropped. An offset that
        // fails the test leaves the bits directly after the table.
        bitsOffset = fileBitsOffset - kFileHeaderSize;
    }
    // The length of run-length data does not follow from the sides, so it is not checked; a
    // decoder must itself stop at the end of Bits.
    if (compression == kRle8 || compression == kRle4) {
        return true;
    }
    const uint64_t needed =
        static_cast<uint64_t>(RowSize()) * static_cast<uint64_t>(std::abs(int64_t{height}));
    return needed <= bytes.size() - bitsOffset;
}

std::size_t BitmapBlock::RowSize() const {
    const uint64_t bits =
        static_cast<uint64_t>(std::abs(int64_t{width})) * static_cast<uint64_t>(bitCount);
    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 groups, so 16 bytes.
    return static_cast<std::size_t>((bits + 31) / 32 * 4);
}

std::span<const uint8_t> BitmapBlock::Bits() const {
    // The span points into this block's own bytes and is valid only as long as they are.
    return std::span<const uint8_t>(bytes).subspan(bitsOffset);
}

uint32_t BitmapBlock::ColorAt(int32_t n) const {
    if (n < 0 || n >= colorCount) {
        return 0;
    }
    const uint8_t* entry =
        bytes.data() + tableOffset + static_cast<std::size_t>(n) * (coreHeader ? 3 : 4);
    // Entries are stored blue, green, red, and the result has red on top: 10 20 30 in hex gives
    // 0x302010.
    return (uint32_t{entry[2]} << 16) | (uint32_t{entry[1]} << 8) | entry[0];
}
