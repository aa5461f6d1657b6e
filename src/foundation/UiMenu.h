#pragma once

#include <cstdint>

class TextString;

// A menu of the windowing layer, as far as national texts set the texts of its items. The
// windowed hosts implement it; the foundation library itself draws nothing.
class UiMenu {
public:
    virtual ~UiMenu() = default;

    // Makes the item at position (from 0) a text item with the command id and the text.
    virtual void ModifyItem(int position, int32_t commandId, const TextString& text) = 0;

    // The submenu that the item at position opens, or null.
    virtual UiMenu* GetSubMenu(int position) = 0;
};
