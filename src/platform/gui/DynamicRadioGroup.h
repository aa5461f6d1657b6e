#pragma once

#include "platform/gui/DynamicChoiceControl.h"

namespace platform {

// One radio button per item, stacked; the item whose number is the bound number is checked,
// else the first, which then sets the number.
class DynamicRadioGroup : public DynamicChoiceControl {
public:
    DynamicRadioGroup(DynamicWindow& owner, int32_t id, uint32_t flags, std::string label,
                      int32_t number, const DynamicItemList& items);

    int32_t PreferredWidth(const TextMetrics& metrics) const override;
    int32_t HeightForWidth(const TextMetrics& metrics, int32_t width) const override;
    DynamicControlKind GetKind() const override { return DynamicControlKind::RadioGroup; }
};

}  // namespace platform
