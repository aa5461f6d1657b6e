#pragma once

#include "foundation/LinkedList.h"
#include "foundation/TextItem.h"
#include "foundation/TextString.h"

// A list of text lines. Every item must be a TextItem (or derived from it).
class StringList : public LinkedList {
public:
    // Appends a new item holding a copy of the text; returns it (owned by the list).
    TextItem* AddString(const char* text);
    // Removes the first line into text; false and an empty text when the list is empty.
    bool TakeFirstText(TextString& text);
    // The first item whose text equals the name without regard to case, or null.
    TextItem* FindText(const char* name) const;
};
