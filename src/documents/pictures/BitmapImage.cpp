/*
 * Turns a bitmap block into an opaque 32-bit image and draws such images. BitmapImage hands the
 * block to a painter object that fills the image with the table's first colour, then decodes
 * either run lengths or plain rows over it; both ways reach their target through ImageRow, so the
 * stored row order is settled in one place. The palette is built separately from the same table,
 * and PaintBitmap needs only the finished image, not the block.
 */
#include "documents/pictures/BitmapImage.h"

#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "documents/pictures/PictureRect.h"

namespace {

// Reads one channel of a packed pixel through its mask, scaled to 0..255.
class ChannelMask {
public:
    // A mask of 0xF800 gives shift 11 and maximum 31. A zero mask is handled apart, since its
    // count of trailing zeros is 32 and shifting a 32-bit value that far is undefined.
    explicit ChannelMask(uint32_t mask)
        : shift(mask == 0 ? 0 : std::countr_zero(mask)),
          mask(mask),
          maximum(mask == 0 ? 0 : mask >> shift) {}

    uint32_t Read(uint32_t pixel) const {
        if (maximum == 0) {
            return 0;
        }
        // With mask 0xF800 a field of 31 gives 255 and one of 16 gives 131. The product is taken
        // in 64 bits because a wide mask times 255 overflows 32.
        return static_cast<uint32_t>(uint64_t{(pixel & mask) >> shift} * 255 / maximum);
    }

private:
    // Declared before maximum, whose initialiser uses it.
    int shift;
    uint32_t mask;
    uint32_t maximum;
};

class BitmapPainter {
public:
    explicit BitmapPainter(const BitmapBlock& bitmap)
        : bitmap(bitmap),
          width(std::abs(bitmap.Width())),
          height(std::abs(bitmap.Height())),
          image(width, height, QImage::Format_RGB32) {}

    // Good for one call, as the finished image is moved out. The image is null when a side is 0 or
    // its memory could not be had, and then nothing may be decoded into it.
    QImage Take() {
        if (image.isNull()) {
            return image;
        }
        image.fill(Color(0));
        if (bitmap.Compression() == BitmapBlock::kRle8 ||
            bitmap.Compression() == BitmapBlock::kRle4) {
            DecodeRunLengths(bitmap.Compression() == BitmapBlock::kRle4);
        } else {
            DecodeRows();
        }
        return std::move(image);
    }

private:
    QRgb Color(int32_t index) const { return 0xFF000000u | bitmap.ColorAt(index); }

    // Stored row n as an image row: bottom up unless the height is negative.
    QRgb* ImageRow(int32_t n) {
        // In a bottom-up bitmap 3 rows high, stored row 0 becomes image row 2.
        const int32_t y = bitmap.Height() < 0 ? n : height - 1 - n;
        return reinterpret_cast<QRgb*>(image.scanLine(y));
    }

    void DecodeRows() {
        const std::span<const uint8_t> bits = bitmap.Bits();
        const std::size_t rowSize = bitmap.RowSize();
        const ChannelMask red(bitmap.RedMask());
        const ChannelMask green(bitmap.GreenMask());
        const ChannelMask blue(bitmap.BlueMask());
        for (int32_t n = 0; n < height; ++n) {
            const uint8_t* row = bits.data() + static_cast<std::size_t>(n) * rowSize;
            QRgb* target = ImageRow(n);
            for (int32_t x = 0; x < width; ++x) {
                target[x] = Pixel(row, x, red, green, blue);
            }
        }
    }

    QRgb Pixel(const uint8_t* row, int32_t x, const ChannelMask& red, const ChannelMask& green,
               const ChannelMask& blue) const {
        switch (bitmap.BitCount()) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
                return Color((row[x / 8] >> (7 - x % 8)) & 1);
            case 4:
                return Color((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
            case 8:
                return Color(row[x]);
            case 16: {
                // The low byte comes first: bytes 00 F8 make 0xF800, which is full red under a red
                // mask of 0xF800.
                const uint32_t pixel = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
                return qRgb(red.Read(pixel), green.Read(pixel), blue.Read(pixel));
            }
            case 24:
                // The stored order is blue, green, red.
                return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            default: {
                const uint8_t* at = row + 4 * x;
                const uint32_t pixel = at[0] | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
                                       (uint32_t{at[3]} << 24);
                return qRgb(red.Read(pixel), green.Read(pixel), blue.Read(pixel));
            }
        }
    }

    void Put(int32_t x, int32_t n, int32_t index) {
        if (x >= 0 && x < width && n >= 0 && n < height) {
            ImageRow(n)[x] = Color(index);
        }
    }

    // Runs and absolute stretches of 8-bit or 4-bit indexes, with the escapes for the end of a
    // line, the end of the bitmap and a move.
    void DecodeRunLengths(bool nibbles) {
        const std::span<const uint8_t> bits = bitmap.Bits();
        std::size_t at = 0;
        int32_t x = 0;
        int32_t n = 0;
        // A pair of bytes must remain for each step. The move and the absolute stretch check their
        // own extra bytes, so data that ends early leaves the rest of the image in the fill
        // colour.
        while (at + 1 < bits.size() && n < height) {
            const uint8_t count = bits[at];
            const uint8_t value = bits[at + 1];
            at += 2;
            if (count > 0) {
                // In 4-bit data the two halves of the value alternate: 05 12 gives the indexes 1,
                // 2, 1, 2, 1. What passes the right edge is dropped, not wrapped to the next row.
                for (int32_t i = 0; i < count && x < width; ++i, ++x) {
                    Put(x, n, nibbles ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
                }
            } else if (value == 0) {
                x = 0;
                ++n;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                if (at + 1 >= bits.size()) {
                    return;
                }
                // Moves only go right and onward in stored rows. Clamping x to the width makes
                // later runs write nothing until the line ends; n at the height ends the loop.
                x = std::min(x + bits[at], width);
                n = std::min(n + bits[at + 1], height);
                at += 2;
            } else {
                const std::size_t size = nibbles ? (value + 1u) / 2 : value;
                if (size > bits.size() - at) {
                    return;
                }
                for (int32_t i = 0; i < value && x < width; ++i, ++x) {
                    const uint8_t byte = bits[at + (nibbles ? i / 2 : i)];
                    Put(x, n, nibbles ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
                }
                // Stretches are padded to an even length, so 3 bytes of indexes advance by 4. The
                // whole stretch is skipped even when the row filled up early, which keeps the next
                // pair aligned.
                at += (size + 1) & ~std::size_t{1};
            }
        }
    }

    const BitmapBlock& bitmap;
    // The sides must stay declared before image, which is constructed from them.
    int32_t width;
    int32_t height;
    QImage image;
};

}  // namespace

QImage BitmapImage(const BitmapBlock& bitmap) {
    return BitmapPainter(bitmap).Take();
}

bool CreateBitmapPalette(const BitmapBlock& bitmap, QList<QRgb>& palette) {
    palette.clear();
    if (bitmap.ColorCount() == 0) {
        return false;
    }
    palette.reserve(bitmap.ColorCount());
    for (int32_t n = 0; n < bitmap.ColorCount(); ++n) {
        palette.append(0xFF000000u | bitmap.ColorAt(n));
    }
    return true;
}

int32_t PaintBitmap(QPainter& painter, const PictureRect& target, const QImage& image,
                    const PictureRect& source) {
    if (image.isNull()) {
        return 0;
    }
    const QRect from(source.left, source.top, source.Width(), source.Height());
    painter.save();
    // Stretching repeats or drops pixels instead of blending them; save and restore keep this
    // setting from the caller's painter.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (target.Width() == source.Width() && target.Height() == source.Height()) {
        painter.drawImage(QPoint(target.left, target.top), image, from);
    } else {
        painter.drawImage(QRect(target.left, target.top, target.Width(), target.Height()), image,
                          from);
    }
    painter.restore();
    // Counts source rows: an image 10 rows high stretched over 40 gives 10.
    return source.Height();
}
