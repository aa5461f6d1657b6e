/*
 * Stores the error's texts and line number in the exception, so that what() can return the
 * message.
 */
#include "language/ProgramLanguageException.h"

ProgramLanguageException::ProgramLanguageException(const TextString& message, int32_t lineNumber,
                                                   const char* lineText, const char* sourceName)
    : message(message), lineText(lineText), sourceName(sourceName), lineNumber(lineNumber) {}
