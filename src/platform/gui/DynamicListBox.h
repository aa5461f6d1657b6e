#pragma once

#include "platform/gui/DynamicChoiceControl.h"

namespace platform {

// A list box of the items, showing at most the given number of lines. With kMultiple several
// items may be selected: their selected flags follow the list, and the number is the first
// selected item's.
class DynamicListBox : public DynamicChoiceControl {
public:
    static constexpr uint32_t kMultiple = 0x80;

    DynamicListBox(DynamicWindow& owner, int32_t id, uint32_t flags, std::string label,
                   int32_t number, const DynamicItemList& items, int32_t width, int32_t lines)
        : DynamicChoiceControl(owner, id, flags, std::move(label), items, number),
          width(width),
          lines(lines) {}

    int32_t PreferredWidth(const TextMetrics& metrics) const override;
    int32_t HeightForWidth(const TextMetrics& metrics, int32_t width) const override;
    DynamicControlKind GetKind() const override { return DynamicControlKind::ListBox; }
    int32_t GetLines() const override { return lines; }
    void ItemsSelected(const bool* selected, int32_t count) override;

private:
    int32_t width;
    int32_t lines;
};

}  // namespace platform
