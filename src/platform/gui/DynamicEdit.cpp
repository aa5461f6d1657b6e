#include "platform/gui/DynamicEdit.h"

#include "platform/gui/TextMetrics.h"

namespace platform {

namespace {

constexpr int32_t kEditMargin = 6;

}  // namespace

int32_t DynamicEdit::PreferredWidth(const TextMetrics& /*metrics*/) const {
    return LabelColumnWidth() + width + kEditMargin;
}

int32_t DynamicEdit::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    return metrics.TextHeight() * lines + kEditMargin;
}

}  // namespace platform
