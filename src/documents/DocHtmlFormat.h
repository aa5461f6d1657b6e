#pragma once

#include "documents/DocFormat.h"

class DocElement;

// Reads and writes documents as HTML pages of a small tag set. The reader ignores every tag it
// does not know and never rejects input.
class DocHtmlFormat final : public DocFormat {
public:
    DocHtmlFormat() { keepQuotedTogether = true; }

    void Read(DocContent& content) override;
    void Write(DocContent& content) override;

    // Replaces the characters of the entity table (the blank aside) by references, in place.
    // UTF-8 is decoded; bytes that are not UTF-8 count as Windows-1252 characters.
    static void EncodeEntities(TextString& text);

private:
    void WriteElement(const DocElement& element);
    void WriteStart(const DocElement& element);
    void WriteEnd(const DocElement& element);
    void WriteFontStart(const DocElement& element);
    void WriteAnchorStart(const DocElement& element);

    bool inPreformatted = false;
    TextString piece;   // work text
    TextString quoted;  // work text
};
