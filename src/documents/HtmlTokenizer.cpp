/*
 * Turns lines of HTML into tokens in two layers. Lex cuts the current line into small codes and
 * keeps its state in members, so a tag may run over several lines. NextToken joins these codes
 * into tokens: it keeps a start tag until something other than an attribute arrives, and that next
 * token waits in heldBack for the following call.
 */
#include "documents/HtmlTokenizer.h"

#include <algorithm>
#include <cstring>

#include "documents/DocFormat.h"
#include "documents/HtmlEntityTable.h"
#include "foundation/TextEncoding.h"

namespace {

constexpr int32_t kLongestReference = 32;  // "&", a name of up to 30 characters, ";"

// The position of the ";" that ends a reference starting at the "&" at start; -1 when the name
// would be too long or there is none.
int32_t ReferenceEnd(const char* text, int32_t length, int32_t start) {
    // The ";" may stand at most 31 characters after the "&", which leaves 30 for the name.
    const int32_t last = std::min(length, start + kLongestReference);
    for (int32_t i = start + 1; i < last; ++i) {
        if (text[i] == ';') {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Reads a new line only when the last one is used up. After the end of the input every call
// returns kEnd.
int HtmlTokenizer::Lex(TextString& text) {
    while (!endOfInput) {
        if (lineEndPending) {
            lineEndPending = false;
            return kLineEnd;
        }
        if (RestIsEmpty()) {
            restStart = 0;
            if (!reader.ReadLine(rest)) {
                endOfInput = true;
            } else if (!insideTag) {
                // The line end is reported before the text of the line just read, and not at all
                // for a line that continues a tag.
                lineEndPending = true;
            }
            continue;
        }
        const int code = insideTag ? LexInsideTag(text) : LexText(text);
        if (code != kEnd) {
            return code;
        }
    }
    return kEnd;
}

void HtmlTokenizer::SkipBlanksAndTabs() {
    while (FirstOfRest() == ' ' || FirstOfRest() == '\t') {
        ++restStart;
    }
}

// kEnd means: nothing to return yet, go on.
int HtmlTokenizer::LexInsideTag(TextString& text) {
    SkipBlanksAndTabs();
    if (RestIsEmpty()) {
        return kEnd;
    }
    // Only a slash before the name marks an end tag.
    if (!tagNameSeen && !endTag && FirstOfRest() == '/') {
        endTag = true;
        ++restStart;
        SkipBlanksAndTabs();
        if (RestIsEmpty()) {
            return kEnd;
        }
    }
    if (FirstOfRest() == '>') {
        ++restStart;
        insideTag = false;
        return kEnd;
    }
    restStart = rest.ReadWord(restStart, text, false, "-_");
    if (!tagNameSeen) {
        text.MakeUpper();
        tagNameSeen = true;
        return endTag ? kEndTagName : kStartTagName;
    }
    // Tested before "=", so a word that follows an equals sign is taken as the value whatever it
    // is.
    if (valueExpected) {
        valueExpected = false;
        DecodeEntities(text);
        return kAttributeValue;
    }
    if (text == "=") {
        valueExpected = true;
        return kEnd;
    }
    text.MakeUpper();
    return kAttributeName;
}

int HtmlTokenizer::LexText(TextString& text) {
    const char* start = rest.GetText() + restStart;
    const int32_t length = rest.GetLength() - restStart;
    const auto* open =
        static_cast<const char*>(std::memchr(start, '<', static_cast<std::size_t>(length)));
    // The tag flags are reset here because they still hold the state of the previous tag.
    if (open == start) {
        ++restStart;
        insideTag = true;
        endTag = false;
        tagNameSeen = false;
        valueExpected = false;
        return kEnd;
    }
    const int32_t taken = open == nullptr ? length : static_cast<int32_t>(open - start);
    text.AssignBytes(start, taken);
    restStart += taken;
    // Decoding comes after the cut at "<", so a "&lt;" in the text can't open a tag.
    DecodeEntities(text);
    return text.ConsistsOf(" ") ? kBlankText : kText;
}

// Works in one pass into a second text, so decoded characters aren't decoded again: "&amp;lt;"
// becomes "&lt;", not "<". An unknown reference stays as it is.
void HtmlTokenizer::DecodeEntities(TextString& text) {
    int32_t i = text.Find('&');
    if (i < 0) {
        return;
    }
    const char* source = text.GetText();
    const int32_t length = text.GetLength();
    TextString decoded;
    decoded.AppendBytes(source, i);
    char encoded[4];
    while (i < length) {
        if (source[i] == '&') {
            const int32_t end = ReferenceEnd(source, length, i);
            if (end > i) {
                const int32_t row = HtmlEntityTable::FindName(source + i + 1, end - i - 1);
                if (row != HtmlEntityTable::kNone) {
                    decoded.AppendBytes(encoded, static_cast<int>(EncodeUtf8Char(
                                                     HtmlEntityTable::Character(row), encoded)));
                    i = end + 1;
                    continue;
                }
            }
        }
        decoded.AppendChar(source[i]);
        ++i;
    }
    text = decoded;
}

std::unique_ptr<HtmlToken> HtmlTokenizer::NextToken() {
    std::unique_ptr<HtmlToken> taken = std::move(heldBack);
    // Only a start tag can still receive attributes; other held tokens are complete.
    if (taken != nullptr && taken->GetKind() != HtmlToken::kStartTag) {
        return taken;
    }
    TextString text;
    for (;;) {
        std::unique_ptr<HtmlToken> made;
        switch (Lex(text)) {
            case kEnd:
                return taken;
            case kLineEnd:
                made = std::make_unique<HtmlToken>(HtmlToken::kLineEnd, TextString());
                break;
            case kBlankText:
            case kText:
                // Drops one leading blank, so a text of a single blank becomes an empty text
                // token.
                if (text.GetAt(0) == ' ') {
                    text.DeleteLeft(1);
                }
                made = std::make_unique<HtmlToken>(HtmlToken::kText, text);
                break;
            case kEndTagName:
                made = std::make_unique<HtmlToken>(HtmlToken::kEndTag, text);
                break;
            case kStartTagName:
                made = std::make_unique<HtmlToken>(HtmlToken::kStartTag, text);
                if (taken == nullptr) {
                    taken = std::move(made);
                    continue;
                }
                break;
            case kAttributeName:
                // Without a start tag in hand, as after an end tag, the attribute is dropped.
                if (taken != nullptr) {
                    taken->AddAttribute(text);
                }
                continue;
            case kAttributeValue:
                if (taken != nullptr) {
                    taken->SetLastValue(text);
                }
                continue;
            default:
                continue;
        }
        if (taken != nullptr) {
            // The new token shows that the start tag is complete. If it is a start tag itself, the
            // next call collects its attributes.
            heldBack = std::move(made);
            return taken;
        }
        return made;
    }
}
