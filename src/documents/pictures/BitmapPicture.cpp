/*
 * Loads a bitmap file into an image, a palette and a shape, and paints it. Load keeps only these
 * results, not the file's bytes; Paint calls it on demand, fits the target, passes the palette to
 * the cache before realizing it, and releases the image unless the picture is kept.
 */
#include "documents/pictures/BitmapPicture.h"

#include <vector>

#include "documents/pictures/BitmapBlock.h"
#include "documents/pictures/BitmapImage.h"
#include "documents/pictures/PictureCache.h"
#include "documents/pictures/PictureFile.h"

// Size and ratio survive, so FitSize still works after a release.
void BitmapPicture::Release() {
    image = QImage();
    Picture::Release();
}

const QList<QRgb>* BitmapPicture::GetPalette() const {
    return palette.isEmpty() ? nullptr : &palette;
}

void BitmapPicture::Load() {
    if (HasFailed() || loaded) {
        return;
    }
    size = {1, 1};
    ratio = 0;
    palette.clear();
    std::vector<uint8_t> bytes;
    const PictureFile::Result read = PictureFile::Read(GetName(), bytes);
    // A file that does not open is not marked as failed, so the next Paint tries again.
    if (read == PictureFile::Result::kNotOpened) {
        return;
    }
    std::optional<BitmapBlock> bitmap;
    if (read == PictureFile::Result::kRead) {
        bitmap = BitmapBlock::FromFile(bytes);
    }
    if (!bitmap) {
        MarkFailed();
        return;
    }
    if (bitmap->Width() < 0 || bitmap->Height() < 0) {
        return;
    }
    size = {bitmap->Width(), bitmap->Height()};
    // A bitmap of no height gets the ratio 0 too: no shape.
    if (size.width != 0) {
        ratio = static_cast<double>(size.height) / size.width;
    }
    image = BitmapImage(*bitmap);
    // A null image is expected only when a side is 0.
    if (image.isNull() && size.width != 0 && size.height != 0) {
        MarkFailed();
        return;
    }
    CreateBitmapPalette(*bitmap, palette);
    loaded = true;
}

int32_t BitmapPicture::Paint(const PictureRect& rect, QPainter& painter) {
    if (!loaded) {
        Load();
        if (!loaded) {
            return 0;
        }
    }
    const PictureRect source{0, 0, size.width, size.height};
    PictureRect target = rect;
    FitRectToAspect(target, ratio);
    Owner().SetPalette(GetPalette());
    const int32_t changed = Owner().RealizePalette();
    Owner().MarkPainted();
    const int32_t result = PaintBitmap(painter, target, image, source);
    if (changed != 1 && !IsKeptLoaded()) {
        Release();
    }
    return result;
}
