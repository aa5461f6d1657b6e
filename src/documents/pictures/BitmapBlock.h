#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A device-independent bitmap as a bitmap file holds it after its 14-byte file header: an info
// header (any size of 40 or more) or a core header (12), the colour table, the bits. Made only
// from a file whose every size, count and offset was checked against its length, so that a
// reader of the block never leaves it.
class BitmapBlock {
public:
    static constexpr std::size_t kFileHeaderSize = 14;
    static constexpr std::size_t kCoreHeaderSize = 12;
    static constexpr std::size_t kInfoHeaderSize = 40;
    // Larger files are not read.
    static constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;
    // Bitmaps with more pixels, or wider or higher than kMaxSide, are not read.
    static constexpr int64_t kMaxPixels = int64_t{1} << 25;
    static constexpr int32_t kMaxSide = 32768;

    static constexpr uint32_t kRgb = 0;
    static constexpr uint32_t kRle8 = 1;
    static constexpr uint32_t kRle4 = 2;
    static constexpr uint32_t kBitFields = 3;

    // The block of a whole bitmap file (file header included); none when the file does not
    // start with "BM" or does not hold what its headers announce.
    static std::optional<BitmapBlock> FromFile(std::span<const uint8_t> file);

    int32_t Width() const { return width; }
    // Negative for a bitmap stored top row first.
    int32_t Height() const { return height; }
    int32_t BitCount() const { return bitCount; }
    uint32_t Compression() const { return compression; }
    // The colours of the colour table.
    int32_t ColorCount() const { return colorCount; }
    // The colour table's size in bytes: 4 bytes a colour after an info header, 3 after a core
    // header.
    int32_t PaletteSize() const { return colorCount * (coreHeader ? 3 : 4); }
    // Colour n of the table as 0xRRGGBB; black outside the table.
    uint32_t ColorAt(int32_t n) const;
    // The channel masks of a bitmap with 16 or 32 bits a pixel.
    uint32_t RedMask() const { return masks[0]; }
    uint32_t GreenMask() const { return masks[1]; }
    uint32_t BlueMask() const { return masks[2]; }
    // Bytes of one stored row of an uncompressed bitmap (rows are padded to 4 bytes).
    std::size_t RowSize() const;
    std::span<const uint8_t> Bits() const;

private:
    BitmapBlock() = default;
    bool ReadHeader();
    bool ReadMasks(std::size_t& tableStart);
    bool PlaceBits(uint32_t fileBitsOffset, std::size_t tableEnd);

    std::vector<uint8_t> bytes;
    bool coreHeader = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = 0;
    uint32_t compression = kRgb;
    int32_t colorCount = 0;
    std::size_t headerSize = 0;
    std::size_t tableOffset = 0;
    std::size_t bitsOffset = 0;
    uint32_t masks[3] = {0, 0, 0};
};

// The bitmap functions of the picture cache over a block.
inline int32_t BitmapWidth(const BitmapBlock& bitmap) {
    return bitmap.Width();
}
inline int32_t BitmapHeight(const BitmapBlock& bitmap) {
    return bitmap.Height();
}
inline int32_t BitmapColorCount(const BitmapBlock& bitmap) {
    return bitmap.ColorCount();
}
inline int32_t BitmapPaletteSize(const BitmapBlock& bitmap) {
    return bitmap.PaletteSize();
}
inline std::span<const uint8_t> BitmapBits(const BitmapBlock& bitmap) {
    return bitmap.Bits();
}
