/*
 * Sizes a button as its caption on one line plus fixed margins, whatever width it is offered.
 */
#include "platform/gui/DynamicButton.h"

#include "platform/gui/TextMetrics.h"

namespace platform {

namespace {

constexpr int32_t kCaptionMarginX = 20;
constexpr int32_t kCaptionMarginY = 10;

}  // namespace

int32_t DynamicButton::PreferredWidth(const TextMetrics& metrics) const {
    // A caption 60 wide gives a button 80 wide.
    return metrics.TextWidth(caption) + kCaptionMarginX;
}

int32_t DynamicButton::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    return metrics.TextHeight() + kCaptionMarginY;
}

}  // namespace platform
