/*
 * Sizes a list box from its items and copies the selection the host reports back into those items
 * and the bound number.
 */
#include "platform/gui/DynamicListBox.h"

#include <algorithm>

#include "platform/gui/TextMetrics.h"

namespace platform {

int32_t DynamicListBox::PreferredWidth(const TextMetrics& /*metrics*/) const {
    return LabelColumnWidth() + width + kBorder;
}

// One line more than there are items, capped at lines: 3 items give 4 lines when lines is 10, but
// 2 when it is 2. A negative lines counts as 0, as the cast to size_t would make it huge.
int32_t DynamicListBox::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    const auto shown = static_cast<int32_t>(
        std::min<size_t>(items.GetRoots().size() + 1, static_cast<size_t>(std::max(lines, 0))));
    return metrics.TextHeight() * shown + kBorder;
}

void DynamicListBox::ItemsSelected(const bool* selected, int32_t count) {
    bool first = true;
    for (int32_t index = 0; index < count; ++index) {
        DynamicItem* item = ItemAt(index);
        if (item == nullptr) {
            break;
        }
        item->firstFlag = selected[index];
        // Only the first selected item sets the number; with nothing selected it keeps its old
        // value.
        if (selected[index] && first) {
            number = item->GetNumber();
            first = false;
        }
    }
}

}  // namespace platform
