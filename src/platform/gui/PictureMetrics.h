#pragma once

#include <cstdint>

namespace platform {

// The shapes of picture files as the host reads them, for the window being laid out.
class PictureMetrics {
public:
    // Shrinks the width or the height of the size to the proportions of the picture in the
    // file; the type ("BMP", "DIB", "EMF" or "WMF", empty: the file's extension) says how the
    // file is read. False when the file does not exist or its type is none of these.
    virtual bool FitPicture(const char* file, const char* type, int32_t& width,
                            int32_t& height) = 0;

protected:
    ~PictureMetrics() = default;
};

}  // namespace platform
