/*
 * Sizes a combo box and takes over the chosen item, as a number and, when editable, as text.
 */
#include "platform/gui/DynamicComboBox.h"

#include "platform/gui/TextMetrics.h"

namespace platform {

int32_t DynamicComboBox::PreferredWidth(const TextMetrics& /*metrics*/) const {
    return LabelColumnWidth() + width + kBorder;
}

int32_t DynamicComboBox::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    return metrics.TextHeight() + kBorder;
}

void DynamicComboBox::ItemChosen(int32_t index) {
    DynamicChoiceControl::ItemChosen(index);
    // A drop-down list keeps its text unchanged, and so does an index outside the list.
    if (const DynamicItem* item = ItemAt(index); item != nullptr && editable) {
        text = item->GetText();
    }
}

}  // namespace platform
