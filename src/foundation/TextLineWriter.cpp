/*
 * Writes text to a file or standard output, delaying each line's indent until its first byte
 * arrives. NewLine only marks the next line as not started; PutChar then calls StartLine when
 * needed. An empty line therefore gets no blanks, and an indent set between lines still counts.
 */
#include "foundation/TextLineWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/files/NamedFileOpen.h"

// The file is the program's own output: a FIFO of its name is refused, never waited for.
TextLineWriter::TextLineWriter(const char* fileName, bool append, bool binary) {
    if (fileName != nullptr && fileName[0] != '\0') {
        std::string refusal;
        const int file = platform::OpenOwnOutputFile(
            fileName, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), refusal);
        // Without binary the second character is already the terminator, giving "w" or "a".
        const char mode[3] = {append ? 'a' : 'w', binary ? 'b' : '\0', '\0'};
        stream = file >= 0 ? platform::OpenDescriptorStream(file, mode) : nullptr;
        if (file >= 0 && stream == nullptr) {
            // No stream took over the descriptor, so it has to be closed here.
            close(file);
        }
    } else {
        stream = stdout;
        standardOutput = true;
    }
}

TextLineWriter::~TextLineWriter() {
    if (stream != nullptr && !standardOutput) {
        fclose(stream);
    }
}

void TextLineWriter::NewLine() {
    if (stream != nullptr) {
        fputc('\n', stream);
    }
    ++lineCount;
    lineStarted = false;
}

// PutChar has checked the stream before calling, so there is no null test here.
void TextLineWriter::StartLine() {
    lineStarted = true;
    for (int32_t i = 0; i < indent; ++i) {
        fputc(' ', stream);
    }
}

void TextLineWriter::PutChar(char c) {
    if (stream == nullptr) {
        return;
    }
    if (!lineStarted) {
        StartLine();
    }
    fputc(static_cast<unsigned char>(c), stream);
}

void TextLineWriter::WriteText(const char* text) {
    if (stream == nullptr || text == nullptr) {
        return;
    }
    for (; *text != '\0'; ++text) {
        // Line feeds go through NewLine because PutChar neither counts lines nor resets
        // lineStarted.
        if (*text == '\n') {
            NewLine();
        } else {
            PutChar(*text);
        }
    }
}

TextLineWriter& TextLineWriter::operator<<(const char* text) {
    WriteText(text);
    return *this;
}

TextLineWriter& TextLineWriter::SetIndent(int32_t count) {
    indent = count;
    return *this;
}
