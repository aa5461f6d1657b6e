/*
 * Sizes a check box as one line of text with fixed room beside it.
 */
#include "platform/gui/DynamicCheckBox.h"

#include "platform/gui/TextMetrics.h"

namespace platform {

namespace {

constexpr int32_t kBoxWidth = 30;

}  // namespace

int32_t DynamicCheckBox::PreferredWidth(const TextMetrics& metrics) const {
    // A text 70 wide gives 100.
    return metrics.TextWidth(text) + kBoxWidth;
}

int32_t DynamicCheckBox::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    return metrics.TextHeight();
}

}  // namespace platform
