#include "platform/gui/DynamicNumberEdit.h"

#include <cstdlib>

#include "platform/gui/TextMetrics.h"

namespace platform {

int32_t DynamicNumberEdit::PreferredWidth(const TextMetrics& metrics) const {
    return metrics.TextWidth("0") * digits + LabelColumnWidth() + kBorder;
}

int32_t DynamicNumberEdit::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    return metrics.TextHeight() + kBorder;
}

void DynamicNumberEdit::TextChanged(const char* text) {
    this->text = text;
    value = static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

}  // namespace platform
