#pragma once

#include "documents/DocFormat.h"

class DocElement;

// The system's own line format: one element per line, each line a keyword ("/" before it for an
// end mark) and its arguments. It keeps the title and the file names too. Lines are written
// whole, never broken at the width, and a text's line feeds and the backslashes that would be
// read as escapes are escaped, so that every document reads back as it was written.
class DocInternalFormat final : public DocFormat {
public:
    void Read(DocContent& content) override;
    void Write(DocContent& content) override;

    // The text with line feeds written as backslash-n and a backslash that stands before "n",
    // a backslash or a line feed doubled.
    static void EscapeText(TextString& text);
    // The reverse of EscapeText; other backslashes stay as they are.
    static void UnescapeText(TextString& text);

private:
    void WriteElement(const DocElement& element, const DocContent& content);
    void WriteLine(const char* keyword, const char* argument);
    void AppendField(const char* value, bool quote);
    void ReadFileName(DocContent& content, TextString& rest);

    TextString line;   // work text
    TextString field;  // work text
};
