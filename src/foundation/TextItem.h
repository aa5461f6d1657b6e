#pragma once

#include <cstdint>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// A list item holding one line of text. Item classes with the same shape but a list of their own
// derive from it to share these operations.
class TextItem : public ListItem {
public:
    explicit TextItem(const char* line);  // null gives ""
    explicit TextItem(int32_t number);    // the number's decimal text

    const char* GetText() const { return text.GetText(); }
    int GetLength() const { return text.GetLength(); }
    void SetText(const char* line) { text.Assign(line); }
    void Append(const char* more) { text.Append(more); }
    // Case-sensitive; null and "" both equal an empty line.
    bool HasText(const char* line) const { return text.IsEqual(line); }

    TextString text;
};
