#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/DynamicItemList.h"
#include "platform/gui/DynamicLabelledControl.h"

namespace platform {

// A labelled control that offers the root items of a list: an editable combo box (bound to a
// text), a drop-down list, a list box or a radio group (bound to an item number).
class DynamicChoiceControl : public DynamicLabelledControl {
public:
    DynamicChoiceControl(DynamicWindow& owner, int32_t id, uint32_t flags, std::string label,
                         const DynamicItemList& items, int32_t number)
        : DynamicLabelledControl(owner, id, flags, std::move(label)),
          items(items),
          number(number) {}

    const DynamicItemList* GetItems() const override { return &items; }
    int32_t GetNumber() const override { return number; }
    void ItemChosen(int32_t index) override;

    int32_t GetValue() const { return number; }

protected:
    // The root item at the index; null outside the list.
    DynamicItem* ItemAt(int32_t index) const;

    const DynamicItemList& items;
    int32_t number;
};

}  // namespace platform
