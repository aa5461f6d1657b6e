#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/TextString.h"

// A line reader on a file or the standard input. Lines end at a line feed; carriage returns
// are dropped.
class TextLineReader {
public:
    // A non-empty name is opened for reading; a null or empty name reads the standard input,
    // which is never closed.
    explicit TextLineReader(const char* fileName);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    bool IsOpen() const { return stream != nullptr; }
    // False when the file did not open or has no more lines.
    bool ReadLine(TextString& line);
    int32_t GetLineCount() const { return lineCount; }

private:
    FILE* stream = nullptr;
    bool standardInput = false;
    int32_t lineCount = 0;
};
