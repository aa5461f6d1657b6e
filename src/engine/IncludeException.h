#pragma once

#include <exception>

#include "foundation/TextString.h"

// A script or include file that could not be read or translated: the file's name and the
// message.
class IncludeException : public std::exception {
public:
    IncludeException(const char* fileName, const char* message)
        : fileName(fileName), message(message) {}

    const TextString& GetFileName() const { return fileName; }
    const TextString& GetMessage() const { return message; }
    const char* what() const noexcept override { return message.GetText(); }

private:
    TextString fileName;
    TextString message;
};
