#include "platform/gui/DynamicComboBox.h"

#include "platform/gui/TextMetrics.h"

namespace platform {

namespace {

constexpr int32_t kMargin = 6;

}  // namespace

int32_t DynamicComboBox::PreferredWidth(const TextMetrics& /*metrics*/) const {
    return LabelColumnWidth() + width + kMargin;
}

int32_t DynamicComboBox::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    return metrics.TextHeight() + kMargin;
}

void DynamicComboBox::ItemChosen(int32_t index) {
    DynamicChoiceControl::ItemChosen(index);
    if (const DynamicItem* item = ItemAt(index); item != nullptr && editable) {
        text = item->GetText();
    }
}

}  // namespace platform
