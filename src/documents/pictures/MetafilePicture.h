#pragma once

#include <cstdint>
#include <vector>

#include "documents/pictures/Picture.h"

// An enhanced (EMF) or Windows (WMF) metafile. Its header gives the picture's shape and
// palette; no metafile player is available here, so painting draws nothing and gives 0, and a
// Windows metafile, which would need a conversion to an enhanced one, fails to load.
class MetafilePicture final : public Picture {
public:
    MetafilePicture(PictureCache& owner, const char* name, uint32_t flags, bool enhanced)
        : Picture(owner, name, flags), enhanced(enhanced) {}

    int32_t Paint(const PictureRect& rect, QPainter& painter) override;
    void FitSize(PictureSize& size) const override { FitSizeToAspect(size, ratio); }
    void Load() override;

    bool IsEnhanced() const { return enhanced; }
    double GetRatio() const { return ratio; }
    // The palette entries the metafile lists; GetPalette gives none for a metafile.
    const QList<QRgb>& Entries() const { return palette; }

private:
    bool ReadEnhancedHeader(const std::vector<uint8_t>& bytes);

    bool enhanced;
    double ratio = 0;
};
