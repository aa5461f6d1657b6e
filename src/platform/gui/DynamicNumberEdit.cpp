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

// An empty field is 0; any other text is taken only when all of it is one integer, as atol
// reads it.
void DynamicNumberEdit::TextChanged(const char* text) {
    this->text = text;
    int64_t number = 0;
    if (this->text.empty() || ReadIntegerText(this->text, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max(), number)) {
        value = static_cast<int32_t>(number);
    }
}

}  // namespace platform
