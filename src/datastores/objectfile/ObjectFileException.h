#pragma once

#include "foundation/TextString.h"

// A failure of an object file, with the text that explains it. Thrown by value and caught by
// reference.
class ObjectFileException {
public:
    explicit ObjectFileException(const char* newText) : text(newText) {}
    explicit ObjectFileException(const TextString& newText) : text(newText) {}

    const char* GetText() const { return text.GetText(); }

private:
    TextString text;
};
