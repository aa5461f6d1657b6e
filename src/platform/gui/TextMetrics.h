#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Text sizes in pixels with the font of the window being laid out.
class TextMetrics {
public:
    // The width of the text on one line.
    virtual int32_t TextWidth(std::string_view text) const = 0;
    // The height of one line of text.
    virtual int32_t TextHeight() const = 0;

protected:
    ~TextMetrics() = default;
};

}  // namespace platform
