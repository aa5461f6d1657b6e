#pragma once

#include <QImage>

#include "documents/pictures/Picture.h"

// A device-independent bitmap file (BMP, DIB).
class BitmapPicture final : public Picture {
public:
    using Picture::Picture;

    void Release() override;
    // Draws without stretching when the fitted rectangle has the bitmap's size; the number of
    // rows drawn.
    int32_t Paint(const PictureRect& rect, QPainter& painter) override;
    const QList<QRgb>* GetPalette() const override;
    void FitSize(PictureSize& size) const override { FitSizeToAspect(size, ratio); }
    void Load() override;

    PictureSize GetSize() const { return size; }
    double GetRatio() const { return ratio; }

private:
    QImage image;
    PictureSize size{1, 1};
    double ratio = 0;
};
