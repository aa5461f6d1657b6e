#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/TextString.h"

// A line reader on a file or the standard input. Lines end at a line feed; carriage returns
// are dropped.
class TextLineReader {
public:
    // A non-empty name is opened for reading (a FIFO's writer waited for only until the thread's
    // stop); a null or empty name reads the standard input, which is never closed.
    explicit TextLineReader(const char* fileName);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    bool IsOpen() const { return stream != nullptr; }
    // False when the file did not open or has no more lines, or the next line is longer than
    // the bound of a file that is not a regular one (a device or a FIFO, which may give bytes
    // without a line end), which ends the reading.
    bool ReadLine(TextString& line);
    bool RefusedALongLine() const { return lineTooLong; }
    // The bound of a line of a file that is not a regular one: far beyond a line of the
    // control files it reads.
    static constexpr int kMaxUnboundedLineLength = 1024 * 1024;
    int32_t GetLineCount() const { return lineCount; }

private:
    FILE* stream = nullptr;
    bool standardInput = false;
    int maxLineLength = TextString::kMaxLength;
    bool lineTooLong = false;
    int32_t lineCount = 0;
};
