#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class ScriptVariable;

// One line of a variable's value. The text's length counts, so a line may hold any bytes.
//
// Only the variable that holds a line changes its text, so that the variable knows of every
// change (it keeps a number beside its first line's text).
class TextLine : public ListItem {
public:
    TextLine() = default;
    explicit TextLine(const TextString& line) : text(line) {}
    TextLine(const TextLine& other) = default;
    TextLine& operator=(const TextLine&) = delete;

    const TextString& GetText() const { return text; }

private:
    friend class ScriptVariable;

    TextString text;
};
