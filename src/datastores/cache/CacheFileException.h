#pragma once

#include "foundation/TextString.h"

// A failure of a cache file operation: the file's name and what went wrong.
class CacheFileException {
public:
    CacheFileException(const TextString& fileName, const char* message)
        : fileName(fileName), message(message) {}

    const TextString& GetFileName() const { return fileName; }
    const TextString& GetMessage() const { return message; }

private:
    TextString fileName;
    TextString message;
};
