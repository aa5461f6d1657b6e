#include "platform/gui/DynamicNumberEdit.h"

#include <limits>

#include "platform/gui/TextMetrics.h"
#include "platform/text/DecimalReading.h"

namespace platform {

int32_t DynamicNumberEdit::PreferredWidth(const TextMetrics& metrics) const {
    return metrics.TextWidth("0") * digits + LabelColumnWidth() + kBorder;
}

int32_t DynamicNumberEdit::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    return metrics.TextHeight() + kBorder;
}

void DynamicNumberEdit::TextChanged(const char* text) {
    this->text = text;
    int64_t number = 0;
    if (ReadLeadingInteger(this->text, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max(), number)) {
        value = static_cast<int32_t>(number);
    }
}

}  // namespace platform
