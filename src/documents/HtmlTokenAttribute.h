#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One attribute of an HTML start tag; the name is upper-cased when the attribute is made.
class HtmlTokenAttribute final : public ListItem {
public:
    explicit HtmlTokenAttribute(const char* name) : name_(name) { name_.MakeUpper(); }

    const char* GetName() const { return name_.GetText(); }
    const char* GetValue() const { return value_.GetText(); }
    void SetValue(const TextString& value) { value_ = value; }

private:
    TextString name_;
    TextString value_;
};
