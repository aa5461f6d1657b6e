#pragma once

#include <cstdint>

class UiMenu;

// The windowing layer's request to update one user-interface item before it is shown.
class UiCommandUpdate {
public:
    virtual ~UiCommandUpdate() = default;

    // The menu that holds the item, or null when the item is not a menu item.
    virtual UiMenu* GetMenu() = 0;
    virtual int GetIndex() const = 0;
    virtual int32_t GetCommandId() const = 0;
};
