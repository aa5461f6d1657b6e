#pragma once

#include <memory>

#include "documents/DocElement.h"
#include "foundation/TextString.h"

// A run of text.
class DocText final : public DocElement {
public:
    // With convert, every backslash followed by the letter n becomes a line feed, so that a
    // script can break a line inside a text.
    DocText(const char* text, bool convert);

    const char* GetText() const override { return text.GetText(); }
    const TextString& Text() const { return text; }

    // The copy keeps the text as it is: converting it again would turn a backslash-n that a
    // reader stored on purpose into a line break.
    std::unique_ptr<DocElement> Clone() const override {
        return std::make_unique<DocText>(text, false);
    }

private:
    TextString text;
};
