#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One path text in a list: a directory component, a found entry or a sub-directory name.
class PathItem : public ListItem {
public:
    PathItem() = default;
    explicit PathItem(const char* text);  // null gives ""
    PathItem(const char* bytes, int count);

    const char* GetText() const { return text.GetText(); }
    void SetText(const char* newText) { text.Assign(newText); }

    TextString text;
};
