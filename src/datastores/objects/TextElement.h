#pragma once

#include "datastores/objects/ElementInterface.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One line of a field. It may hold any bytes; the store never splits it.
class TextElement : public ListItem, public ElementInterface {
public:
    TextElement() = default;
    explicit TextElement(const TextString& line) : text(line) {}

    TextElement* Next() override { return static_cast<TextElement*>(GetNext()); }
    void CopyText(TextString& out) override { out = text; }

    TextString text;
};
