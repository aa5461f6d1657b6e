/*
 * Measures a stack of radio buttons and makes sure that a group with items starts with a number
 * one of them has.
 */
#include "platform/gui/DynamicRadioGroup.h"

#include <algorithm>

#include "platform/gui/TextMetrics.h"

namespace platform {

namespace {

constexpr int32_t kButtonWidth = 20;

}  // namespace

DynamicRadioGroup::DynamicRadioGroup(DynamicWindow& owner, int32_t id, uint32_t flags,
                                     std::string label, int32_t number,
                                     const DynamicItemList& items)
    : DynamicChoiceControl(owner, id, flags, std::move(label), items, number) {
    // With items numbered 1 and 2, a number of 7 becomes 1. An empty list has no first item to
    // take, so the number stays. The parameter hides the member, hence this->number.
    if (items.FindByNumber(number) == nullptr && !items.IsEmpty()) {
        this->number = items.GetRoots().front()->GetNumber();
    }
}

int32_t DynamicRadioGroup::PreferredWidth(const TextMetrics& metrics) const {
    int32_t widest = 0;
    for (const auto& item : items.GetRoots()) {
        widest = std::max(widest, metrics.TextWidth(item->GetText()) + kButtonWidth);
    }
    return LabelColumnWidth() + widest + kBorder;
}

int32_t DynamicRadioGroup::HeightForWidth(const TextMetrics& metrics, int32_t /*width*/) const {
    const auto count = static_cast<int32_t>(items.GetRoots().size());
    // The stack is at least as high as one line with its border: at a text height of 16, one item
    // gives 22 and three give 48.
    return std::max(count * metrics.TextHeight(), metrics.TextHeight() + kBorder);
}

}  // namespace platform
