#pragma once

#include "foundation/TextString.h"

// The error of a file operation: the path concerned and the text that explains the failure.
// Thrown by value and caught by reference.
class ExternalFileException {
public:
    ExternalFileException(const char* fileName, const char* errorText);
    virtual ~ExternalFileException() = default;
    ExternalFileException(const ExternalFileException&) = default;
    ExternalFileException& operator=(const ExternalFileException&) = default;

    const char* GetFileName() const { return fileName.GetText(); }
    const char* GetErrorText() const { return errorText.GetText(); }
    // The prefix, the error, " [", the file and "]".
    TextString BracketedText(const char* prefix = "") const;
    // The error, ": '", the file and "'".
    TextString QuotedText() const;

private:
    TextString fileName;
    TextString errorText;
};
