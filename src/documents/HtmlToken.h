#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class HtmlTokenAttribute;

// One token of HTML input: a line end, a text, or a start or end tag with its upper-cased name.
// Only start tags carry attributes.
class HtmlToken {
public:
    static constexpr int32_t kLineEnd = 0;
    static constexpr int32_t kText = 1;
    static constexpr int32_t kStartTag = 2;
    static constexpr int32_t kEndTag = 3;

    HtmlToken(int32_t kind, const TextString& text) : kind(kind), text(text) {}

    int32_t GetKind() const { return kind; }
    const char* GetText() const { return text.GetText(); }
    bool IsStartTag(const char* name) const { return kind == kStartTag && text == name; }
    bool IsEndTag(const char* name) const { return kind == kEndTag && text == name; }

    void AddAttribute(const char* name);
    // Sets the value of the last attribute; false when there is none.
    bool SetLastValue(const TextString& value);
    // The value of the first attribute of that (upper-cased) name; empty when none.
    const char* GetAttribute(const char* name) const;

private:
    int32_t kind;
    TextString text;
    LinkedList attributes;
};
