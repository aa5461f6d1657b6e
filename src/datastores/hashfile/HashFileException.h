#pragma once

#include "foundation/TextString.h"

// A failure of a hash file: the message, and the file's name as the detail. Thrown by value
// and caught by reference.
class HashFileException {
public:
    HashFileException(const char* message, const char* detail) : message_(message), detail_(detail) {}

    const char* GetMessage() const { return message_.GetText(); }
    const char* GetDetail() const { return detail_.GetText(); }

private:
    TextString message_;
    TextString detail_;
};
