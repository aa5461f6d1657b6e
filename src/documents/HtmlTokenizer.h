#pragma once

#include <cstdint>
#include <memory>

#include "documents/HtmlToken.h"
#include "foundation/TextString.h"

class DocFormat;

// Cuts HTML lines, drawn from a format's channel, into tokens. A start tag collects the
// attributes that follow its name, so one token is held back.
class HtmlTokenizer {
public:
    // Codes of Lex.
    static constexpr int kEnd = 0;
    static constexpr int kLineEnd = 1;
    static constexpr int kBlankText = 2;
    static constexpr int kText = 3;
    static constexpr int kStartTagName = 4;
    static constexpr int kAttributeName = 5;
    static constexpr int kAttributeValue = 6;
    static constexpr int kEndTagName = 7;

    explicit HtmlTokenizer(DocFormat& reader) : reader(reader) {}

    // The next token; null at the end of the input.
    std::unique_ptr<HtmlToken> NextToken();
    int Lex(TextString& text);
    // Replaces the references of the entity table, in place.
    static void DecodeEntities(TextString& text);

private:
    int LexInsideTag(TextString& text);
    int LexText(TextString& text);
    // The pending rest of the line is rest from restStart on: taking a token moves restStart,
    // never the bytes, so a long line costs no more than its length.
    bool RestIsEmpty() const { return restStart >= rest.GetLength(); }
    char FirstOfRest() const { return rest.GetAt(restStart); }
    void SkipBlanksAndTabs();

    DocFormat& reader;
    TextString rest;
    int32_t restStart = 0;
    std::unique_ptr<HtmlToken> heldBack;
    bool endOfInput = false;
    bool lineEndPending = false;
    bool insideTag = false;
    bool endTag = false;
    bool tagNameSeen = false;
    bool valueExpected = false;
};
