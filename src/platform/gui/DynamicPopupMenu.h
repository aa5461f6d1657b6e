#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/DynamicMenuItem.h"

namespace platform {

// A right-click menu built item by item; its items take command ids from 10000 on.
class DynamicPopupMenu {
public:
    static constexpr int32_t kFirstCommandId = 10000;

    DynamicMenuItem& Add(std::unique_ptr<DynamicMenuItem> item);
    // The item with the command id; null for 0 or an unknown id.
    const DynamicMenuItem* Find(int32_t id) const;

    const std::vector<std::unique_ptr<DynamicMenuItem>>& GetItems() const { return items; }

private:
    friend class DynamicMenuItem;

    int32_t TakeCommandId() { return nextCommandId++; }

    std::vector<std::unique_ptr<DynamicMenuItem>> items;
    int32_t nextCommandId = kFirstCommandId;
};

}  // namespace platform
