/*
 * Reads lines from a named file or standard input, counting those delivered and bounding their
 * length by the kind of file.
 */
#include "foundation/TextLineReader.h"

#include <sys/stat.h>

#include <stdexcept>

#include "platform/files/NamedFileOpen.h"

TextLineReader::TextLineReader(const char* fileName) {
    if (fileName != nullptr && fileName[0] != '\0') {
        stream = platform::OpenNamedStream(fileName, "r");
    } else {
        stream = stdin;
        standardInput = true;
    }
    // A FIFO's or device's stream has no descriptor of its own (fileno gives -1).
    struct stat info {};
    // When fstat fails or the file is not regular, the smaller bound applies; standard input is
    // tested too, so a pipe is bounded and a redirected file is not.
    if (stream != nullptr && (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode))) {
        maxLineLength = kMaxUnboundedLineLength;
    }
}

TextLineReader::~TextLineReader() {
    if (stream != nullptr && !standardInput) {
        fclose(stream);
    }
}

bool TextLineReader::ReadLine(TextString& line) {
    if (stream == nullptr || feof(stream)) {
        return false;
    }
    try {
        if (!line.ReadLine(stream, maxLineLength)) {
            return false;
        }
    } catch (const std::length_error&) {
        // Remembered so that a caller can tell this false from the end of the file.
        lineTooLong = true;
        return false;
    }
    ++lineCount;
    return true;
}
