/*
 * Sizes an edit from its label column, given width and line count.
 */
#include "platform/gui/DynamicEdit.h"

#include "platform/gui/TextMetrics.h"

namespace platform {

int32_t DynamicEdit::PreferredWidth(const TextMetrics& /*metrics*/) const {
    return LabelColumnWidth() + width + kBorder;
}

int32_t DynamicEdit::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    // Three lines of height 15 take 45 plus one border.
    return metrics.TextHeight() * lines + kBorder;
}

}  // namespace platform
