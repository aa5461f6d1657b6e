#pragma once

#include "documents/pictures/PictureCache.h"
#include "platform/gui/PictureMetrics.h"

namespace platform {

// Picture shapes from a window's picture cache, which keeps every picture it reads loaded.
class QtPictureMetrics final : public PictureMetrics {
public:
    explicit QtPictureMetrics(PictureCache& cache) : cache(cache) {}

    bool FitPicture(const char* file, const char* type, int32_t& width, int32_t& height) override {
        const Picture* picture = cache.Get(file, true, type);
        if (picture == nullptr) {
            return false;
        }
        PictureSize size{width, height};
        picture->FitSize(size);
        width = size.width;
        height = size.height;
        return true;
    }

private:
    PictureCache& cache;
};

}  // namespace platform
