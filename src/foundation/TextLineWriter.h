#pragma once

#include <cstdint>
#include <cstdio>

// A line-oriented text writer on a file or the standard output. It counts the line ends it
// writes and puts `indent` blanks before the first byte of every line. Lines end with a line
// feed. Write errors of the stream are ignored; a writer whose file did not open writes nothing.
class TextLineWriter {
public:
    // A non-empty name is opened for writing ("w", or "a" with append; "b" added with binary)
    // as the program's own output, a FIFO, a socket or a folder of that name refused; a null or
    // empty name writes to the standard output, which is never closed.
    TextLineWriter(const char* fileName, bool append, bool binary);
    ~TextLineWriter();
    TextLineWriter(const TextLineWriter&) = delete;
    TextLineWriter& operator=(const TextLineWriter&) = delete;

    bool IsOpen() const { return stream != nullptr; }
    void NewLine();
    void PutChar(char c);
    // Writes the text byte by byte; a line feed ends the line. Null writes nothing.
    void WriteText(const char* text);
    TextLineWriter& operator<<(const char* text);
    // Takes effect at the next line start.
    TextLineWriter& SetIndent(int32_t count);
    int32_t GetLineCount() const { return lineCount; }

private:
    void StartLine();

    FILE* stream = nullptr;
    bool standardOutput = false;
    int32_t lineCount = 0;
    int32_t indent = 0;
    bool lineStarted = false;
};
