#pragma once

#include <cstdint>
#include <exception>

#include "foundation/TextString.h"

// The one error of the grammar store and the translator: the complete message and where it
// arose (a BNF line or a script line), so that the caller can show the line with the message.
class ProgramLanguageException : public std::exception {
public:
    // A null line text or source name leaves the field empty.
    ProgramLanguageException(const TextString& message, int32_t lineNumber, const char* lineText,
                             const char* sourceName);

    const TextString& GetMessage() const { return message; }
    int32_t GetLineNumber() const { return lineNumber; }
    const TextString& GetLineText() const { return lineText; }
    const TextString& GetSourceName() const { return sourceName; }

    const char* what() const noexcept override { return message.GetText(); }

private:
    TextString message;
    TextString lineText;
    TextString sourceName;
    int32_t lineNumber;
};
