#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One line of a variable's value. The text's length counts, so a line may hold any bytes.
class TextLine : public ListItem {
public:
    TextLine() = default;
    explicit TextLine(const TextString& line) : text(line) {}

    TextString text;
};
