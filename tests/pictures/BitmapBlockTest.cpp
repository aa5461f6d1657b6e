/*
 * Checks how bitmap files held in memory are parsed and decoded. Test files are built as
 * BitmapTestFile values, turned into bytes, viewed through Span and handed to
 * BitmapBlock::FromFile, which gives no value for a file it refuses. An accepted one goes on to
 * BitmapImage for its pixels, or to the functions that report its layout and palette. The tests
 * cover decoded pixels, reported sizes, headers altered to announce too much, and files cut short
 * at every length.
 */
#include "documents/pictures/BitmapBlock.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "documents/pictures/BitmapImage.h"
#include "pictures/BitmapTestFile.h"

namespace {

// Views the string's bytes without copying them, so the string must outlive the span. A temporary
// such as good.Bytes() lasts to the end of the full expression, long enough for a check that just
// asks whether the file is accepted.
std::span<const uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// The image's pixels as 0xRRGGBB, row by row from the top.
std::vector<uint32_t> Pixels(const BitmapTestFile& file) {
    const std::string bytes = file.Bytes();
    const std::optional<BitmapBlock> bitmap = BitmapBlock::FromFile(Span(bytes));
    // A refused file gives an empty list, which matches no case below, since each of them expects
    // at least one pixel.
    if (!bitmap) {
        return {};
    }
    const QImage image = BitmapImage(*bitmap);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // QImage::pixel returns alpha in the top byte, 0xFF for an opaque pixel; the mask
            // drops it to leave the plain colour.
            pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
        }
    }
    return pixels;
}

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

struct DecodeCase {
    const char* what;
    BitmapTestFile file;
    std::vector<uint32_t> pixels;
};

// The bottom row is stored first. In the 1-bit case the first stored row, 0x40, starts with 010:
// red, blue, red, the second row of the result. 0xA0 starts with 101: blue, red, blue, which comes
// out on top. Uncompressed rows are padded to a multiple of four bytes, hence the zeros after the
// pixels.
TEST(BitmapBlock, DecodesEveryDepthAndCompressionRowsBottomUp) {
    // In the first 8-bit run-length case, 2,1 paints two red pixels; 0,3 takes 2,3,2 as they stand
    // plus a padding byte, and its third pixel falls outside the row of four; 0,0 ends the line;
    // 0,2,3,0 moves three to the right, leaving black behind; 1,3 paints one blue and 0,1 ends the
    // bitmap. In the last case the bits start at 58 instead of 14 + 40 = 54, so the four 9s are
    // skipped.
    const std::vector<DecodeCase> cases = {
        {"1 bit",
         {40, 3, 2, 1, 0, 0, {kRed, kBlue}, {}, {0x40, 0, 0, 0, 0xA0, 0, 0, 0}},
         {kBlue, kRed, kBlue, kRed, kBlue, kRed}},
        {"4 bits",
         {40, 3, 1, 4, 0, 3, {kRed, kGreen, kBlue}, {}, {0x12, 0x00, 0, 0}},
         {kGreen, kBlue, kRed}},
        {"8 bits, index beyond the table is black",
         {40, 2, 1, 8, 0, 2, {kRed, kGreen}, {}, {1, 200, 0, 0}},
         {kGreen, 0}},
        {"16 bits 5-5-5", {40, 2, 1, 16, 0, 0, {}, {}, {0x00, 0x7C, 0x1F, 0x00}}, {kRed, kBlue}},
        {"16 bits 5-6-5 fields",
         {40, 2, 1, 16, 3, 0, {}, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0x00, 0xF8}},
         {kGreen, kRed}},
        {"24 bits", {40, 2, 1, 24, 0, 0, {}, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}}, {kRed, kGreen}},
        {"32 bits",
         {40, 2, 1, 32, 0, 0, {}, {}, {0x00, 0xFF, 0x00, 0x77, 0xFF, 0x00, 0x00, 0x00}},
         {kGreen, kBlue}},
        {"16 bits, a channel without a mask is dark",
         {40, 1, 1, 16, 3, 0, {}, {0xF800, 0, 0x001F}, {0xFF, 0xFF, 0, 0}},
         {0xFF00FF}},
        {"32 bits, fields after the header",
         {40, 2, 1, 32, 3, 0, {}, {0xFF, 0xFF00, 0xFF0000}, {0xFF, 0, 0, 0, 0, 0, 0xFF, 0}},
         {kRed, kBlue}},
        {"16 bits, fields inside a V5 header",
         {124, 2, 1, 16, 3, 0, {}, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0x00, 0xF8}},
         {kGreen, kRed}},
        {"core header, 3-byte colours",
         {12, 2, 1, 1, 0, 0, {kRed, kWhite}, {}, {0x40, 0, 0, 0}},
         {kRed, kWhite}},
        {"V5 header", {124, 1, 1, 24, 0, 0, {}, {}, {0xFF, 0xFF, 0xFF, 0}}, {kWhite}},
        {"run lengths of 8 bits: run, absolute, move, end of line, end",
         {40,
          4,
          2,
          8,
          1,
          4,
          {0x000000, kRed, kGreen, kBlue},
          {},
          {2, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 3, 0, 1, 3, 0, 1}},
         {0, 0, 0, kBlue, kRed, kRed, kGreen, kBlue}},
        {"run lengths of 8 bits, an absolute stretch that ends the bits",
         {40, 3, 1, 8, 1, 3, {kRed, kGreen, kBlue}, {}, {0, 3, 2, 1, 0}},
         {kBlue, kGreen, kRed}},
        {"run lengths of 4 bits",
         {40, 5, 1, 4, 2, 3, {kRed, kGreen, kBlue}, {}, {5, 0x12, 0, 1}},
         {kGreen, kBlue, kGreen, kBlue, kGreen}},
        {"run lengths of 4 bits, an absolute stretch",
         {40, 5, 1, 4, 2, 3, {kRed, kGreen, kBlue}, {}, {0, 5, 0x01, 0x21, 0x00, 0, 0, 1}},
         {kRed, kGreen, kBlue, kGreen, kRed}},
        {"the file header's offset of the bits",
         {40, 1, 1, 24, 0, 0, {}, {}, {9, 9, 9, 9, 0, 0, 0xFF, 0}, 58},
         {kRed}},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Pixels(c.file), c.pixels) << c.what;
    }
}

TEST(BitmapBlock, ReportsItsLayout) {
    // Two rows of three one-byte pixels, each padded to four, make the 8 bytes of bits; three
    // table entries of four bytes make the palette size of 12.
    BitmapTestFile file{40, 3, 2, 8, 0, 3, {kRed, kGreen, kBlue}, {}, std::vector<uint8_t>(8)};
    const std::string bytes = file.Bytes();
    const std::optional<BitmapBlock> bitmap = BitmapBlock::FromFile(Span(bytes));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(BitmapWidth(*bitmap), 3);
    EXPECT_EQ(BitmapHeight(*bitmap), 2);
    EXPECT_EQ(BitmapColorCount(*bitmap), 3);
    EXPECT_EQ(BitmapPaletteSize(*bitmap), 12);
    EXPECT_EQ(BitmapBits(*bitmap).size(), 8u);
    QList<QRgb> palette;
    ASSERT_TRUE(CreateBitmapPalette(*bitmap, palette));
    EXPECT_EQ(palette, (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}));

    // Bytes() writes no count of colours into a core header, so the 3 in colorsUsed is lost and
    // the depth decides: 8 bits give 256 entries, at three bytes each 768.
    file.headerSize = 12;
    file.colors = std::vector<uint32_t>(256, kGreen);
    const std::string core = file.Bytes();
    const std::optional<BitmapBlock> coreBitmap = BitmapBlock::FromFile(Span(core));
    ASSERT_TRUE(coreBitmap);
    EXPECT_EQ(BitmapColorCount(*coreBitmap), 256);
    EXPECT_EQ(BitmapPaletteSize(*coreBitmap), 768);

    // The table of a bitmap with fields follows its masks.
    const std::string fields =
        BitmapTestFile{40, 1, 1, 16, 3, 2, {kRed, kBlue}, {0xF800, 0x07E0, 0x001F}, {0, 0, 0, 0}}
            .Bytes();
    const std::optional<BitmapBlock> fieldsBitmap = BitmapBlock::FromFile(Span(fields));
    ASSERT_TRUE(fieldsBitmap);
    // The list still holds the three colours read above, so this also shows that the palette is
    // replaced, not appended to.
    ASSERT_TRUE(CreateBitmapPalette(*fieldsBitmap, palette));
    EXPECT_EQ(palette, (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));

    const std::string deep = BitmapTestFile{40, 1, 1, 24, 0, 0, {}, {}, {0, 0, 0, 0}}.Bytes();
    const std::optional<BitmapBlock> deepBitmap = BitmapBlock::FromFile(Span(deep));
    ASSERT_TRUE(deepBitmap);
    // A 24-bit bitmap without a table yields no palette, and the colours left from the previous
    // call must be gone.
    EXPECT_FALSE(CreateBitmapPalette(*deepBitmap, palette));
    EXPECT_TRUE(palette.isEmpty());
}

// Overwrites four bytes in place, low byte first. There is no length check: at + 3 has to lie
// inside the string.
void PutLe32At(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Every header field that announces a size, a count or an offset is checked against the file;
// a file that announces more than it holds is refused, never read beyond its end.
TEST(BitmapBlock, RefusesFilesThatAnnounceMoreThanTheyHold) {
    // Four rows of 12 bytes give 48 bytes of bits and a file of 14 + 40 + 48 = 102 bytes, against
    // which the altered fields are measured.
    const BitmapTestFile good{40, 4, 4, 24, 0, 0, {}, {}, BitmapTestFile::Filled24(4, 4, kRed)};
    // Unless the unaltered file is accepted, the refusals below would prove nothing.
    ASSERT_TRUE(BitmapBlock::FromFile(Span(good.Bytes())));
    // Offsets of the info header's fields in the file.
    constexpr std::size_t kSize = 14, kWidth = 18, kHeight = 22, kDepth = 28, kCompression = 30,
                          kColorsUsed = 46;
    struct Patch {
        const char* what;
        std::size_t at;
        uint32_t value;
    };
    // With no count of colours given, a depth of 8 calls for 256 entries of four bytes, 1024 bytes
    // in a file of 102. The depth is a 16-bit field, so its patch also writes zeros over the low
    // half of the compression, which is zero already.
    const std::vector<Patch> patches = {
        {"header size beyond the file", kSize, 5000},
        {"header size between core and info", kSize, 16},
        {"colours used beyond the file", kColorsUsed, 0x10000000},
        {"table of 256 colours missing", kDepth, 8},
        {"unknown depth", kDepth, 7},
        {"fields for 24 bits", kCompression, 3},
        {"unknown compression", kCompression, 4},
        {"height of INT32_MIN", kHeight, 0x80000000},
        {"too many pixels", kWidth, 30000},
    };
    for (const Patch& patch : patches) {
        // Patches start from a fresh copy, so that one refusal can't be owed to an earlier change.
        std::string bytes = good.Bytes();
        PutLe32At(bytes, patch.at, patch.value);
        // The width alone would make 30000 x 4 pixels; raising the height as well makes 900
        // million.
        if (patch.at == kWidth) {
            PutLe32At(bytes, kHeight, 30000);
        }
        EXPECT_FALSE(BitmapBlock::FromFile(Span(bytes))) << patch.what;
    }

    BitmapTestFile shortBits = good;
    // 36 bytes are three of the four rows.
    shortBits.bits.resize(36);
    EXPECT_FALSE(BitmapBlock::FromFile(Span(shortBits.Bytes()))) << "bits one row short";
    BitmapTestFile lateBits = good;
    // This offset equals the file's size of 102, so no byte is left for the bits.
    lateBits.bitsOffset = 14 + 40 + 48;
    EXPECT_FALSE(BitmapBlock::FromFile(Span(lateBits.Bytes()))) << "bits offset at the end";
    // With neither masks nor bits, the file ends right after its 40-byte header, where the masks
    // would start.
    const BitmapTestFile noMasks{40, 1, 1, 32, 3, 0, {}, {}, {}};
    EXPECT_FALSE(BitmapBlock::FromFile(Span(noMasks.Bytes()))) << "fields without masks";
    std::string notBitmap = good.Bytes();
    notBitmap[1] = 'X';
    EXPECT_FALSE(BitmapBlock::FromFile(Span(notBitmap)));
}

// Runs, an absolute stretch, a move far out of the bitmap and an absolute stretch longer than
// the bits.
std::vector<uint8_t> RunLengths8() {
    // For a bitmap of 4 by 2: two pixels of index 1, three literal ones with a padding byte, a
    // move by 200 columns and 200 rows, then a stretch of 255 pixels with no data behind it.
    return {2, 1, 0, 3, 2, 3, 2, 0, 0, 2, 200, 200, 0, 255};
}

// Every cut of valid files, compressed ones included, is refused or decodes within the bytes it
// has (the sanitizer build catches any read beyond them).
TEST(BitmapBlock, TruncatedFilesNeverReadBeyondTheirEnd) {
    // The 4-bit run-length file holds a stretch of nine pixels for a row of six, so a decoder has
    // to skip the surplus while still reading its bytes.
    const std::vector<BitmapTestFile> files = {
        {40, 5, 3, 24, 0, 0, {}, {}, BitmapTestFile::Filled24(5, 3, kBlue)},
        {40, 9, 2, 1, 0, 0, {kRed, kBlue}, {}, std::vector<uint8_t>(8, 0x5A)},
        {12, 3, 1, 4, 0, 0, std::vector<uint32_t>(16, kGreen), {}, {0x12, 0x30, 0, 0}},
        {40, 4, 2, 8, 1, 4, {0, kRed, kGreen, kBlue}, {}, RunLengths8()},
        {40, 6, 1, 4, 2, 2, {kRed, kGreen}, {}, {0, 9, 0x12, 0x12, 0x12, 0x12, 0x10, 0}},
        {40, 2, 2, 32, 3, 0, {}, {0xFF0000, 0xFF00, 0xFF}, std::vector<uint8_t>(16, 0x80)},
    };
    for (const BitmapTestFile& file : files) {
        const std::string bytes = file.Bytes();
        // The whole file must be accepted, or the cuts would merely exercise early refusals.
        ASSERT_TRUE(BitmapBlock::FromFile(Span(bytes)));
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            const std::string cut = bytes.substr(0, length);
            // A string keeps a readable terminator after its last byte, which would hide a read
            // one past the end. The vector holds just the cut's bytes on the heap, where the
            // sanitizer notices it.
            const std::vector<uint8_t> exact(cut.begin(), cut.end());
            if (const std::optional<BitmapBlock> bitmap = BitmapBlock::FromFile(exact)) {
                (void)BitmapImage(*bitmap);
            }
        }
    }
}

}  // namespace
