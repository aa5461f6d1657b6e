// Bitmap files of the picture cache: the checked reading of the headers, then the decoding of
// the bits of every depth and compression into an image.
#include <cstddef>
#include <cstdint>
#include <span>

#include "documents/pictures/BitmapBlock.h"
#include "documents/pictures/BitmapImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<BitmapBlock> bitmap = BitmapBlock::FromFile(std::span(data, size));
    if (bitmap) {
        QList<QRgb> palette;
        CreateBitmapPalette(*bitmap, palette);
        (void)BitmapImage(*bitmap);
    }
    return 0;
}
