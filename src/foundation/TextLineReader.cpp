#include "foundation/TextLineReader.h"

TextLineReader::TextLineReader(const char* fileName) {
    if (fileName != nullptr && fileName[0] != '\0') {
        stream = fopen(fileName, "r");
    } else {
        stream = stdin;
        standardInput = true;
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
    if (!line.ReadLine(stream)) {
        return false;
    }
    ++lineCount;
    return true;
}
