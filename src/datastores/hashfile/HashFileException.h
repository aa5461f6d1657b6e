#pragma once

#include "foundation/TextString.h"

// A failure of a hash file: the message, and the file's name as the detail. Thrown by value
// and caught by reference.
class HashFileException {
public:
    HashFileException(const char* newMessage, const char* newDetail)
        : message(newMessage), detail(newDetail) {}

    // The failure the system reports in errno, on one line.
    static HashFileException FromSystemError(const char* fileName);

    const char* GetMessage() const { return message.GetText(); }
    const char* GetDetail() const { return detail.GetText(); }

private:
    TextString message;
    TextString detail;
};
