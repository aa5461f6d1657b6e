#pragma once

#include "documents/DocFormat.h"

class DocElement;

// Plain text. Reading takes the lines as they are (a preformatted range), or with the FREE
// option as flowing paragraphs with underlined headlines; writing wraps, aligns and indents
// the text and leaves fonts, styles and links out.
class DocAsciiFormat final : public DocFormat {
public:
    void Read(DocContent& content) override;
    void Write(DocContent& content) override;
    void SetOption(bool flag) override { freeText = flag; }

private:
    void ReadPlain(DocContent& content);
    void ReadFree(DocContent& content);
    // Makes the text before the line a headline when the line underlines it. The content
    // holds at least the paragraph start that free reading begins with.
    static bool Underlines(DocContent& content, const TextString& line);
    void WriteElement(const DocElement& element);
    void WriteHeadlineEnd(const DocElement& element);
    void ChangeIndent(int32_t blanks);

    bool freeText = false;
    int32_t indentCount = 0;
    TextString piece;  // work text
};
