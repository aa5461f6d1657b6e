#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One attribute of an HTML start tag; the name is upper-cased when the attribute is made.
class HtmlTokenAttribute final : public ListItem {
public:
    explicit HtmlTokenAttribute(const char* name) : name(name) { this->name.MakeUpper(); }

    const char* GetName() const { return name.GetText(); }
    const char* GetValue() const { return value.GetText(); }
    void SetValue(const TextString& value) { this->value = value; }

private:
    TextString name;
    TextString value;
};
