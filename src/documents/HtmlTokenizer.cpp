#include "documents/HtmlTokenizer.h"

#include <algorithm>

#include "documents/DocFormat.h"
#include "documents/HtmlEntityTable.h"
#include "foundation/TextEncoding.h"

namespace {

constexpr int32_t kLongestReference = 32;  // "&", a name of up to 30 characters, ";"

void TrimLeadingBlanksAndTabs(TextString& text) {
    int32_t count = 0;
    while (text.GetAt(count) == ' ' || text.GetAt(count) == '\t') {
        ++count;
    }
    text.DeleteLeft(count);
}

// The position of the ";" that ends a reference starting at the "&" at start; -1 when the name
// would be too long or there is none.
int32_t ReferenceEnd(const char* text, int32_t length, int32_t start) {
    const int32_t last = std::min(length, start + kLongestReference);
    for (int32_t i = start + 1; i < last; ++i) {
        if (text[i] == ';') {
            return i;
        }
    }
    return -1;
}

}  // namespace

int HtmlTokenizer::Lex(TextString& text) {
    while (!endOfInput) {
        if (lineEndPending) {
            lineEndPending = false;
            return kLineEnd;
        }
        if (rest.IsEmpty()) {
            if (!reader.ReadLine(rest)) {
                endOfInput = true;
            } else if (!insideTag) {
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

// kEnd means: nothing to return yet, go on.
int HtmlTokenizer::LexInsideTag(TextString& text) {
    TrimLeadingBlanksAndTabs(rest);
    if (rest.IsEmpty()) {
        return kEnd;
    }
    if (!tagNameSeen && !endTag && rest.GetAt(0) == '/') {
        endTag = true;
        rest.DeleteLeft(1);
        TrimLeadingBlanksAndTabs(rest);
        if (rest.IsEmpty()) {
            return kEnd;
        }
    }
    if (rest.GetAt(0) == '>') {
        rest.DeleteLeft(1);
        insideTag = false;
        return kEnd;
    }
    rest.TakeWord(text, false, "-_");
    if (!tagNameSeen) {
        text.MakeUpper();
        tagNameSeen = true;
        return endTag ? kEndTagName : kStartTagName;
    }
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
    const int32_t open = rest.Find('<');
    if (open == 0) {
        rest.DeleteLeft(1);
        insideTag = true;
        endTag = false;
        tagNameSeen = false;
        valueExpected = false;
        return kEnd;
    }
    if (open < 0) {
        rest.MoveTo(text);
    } else {
        text.AssignBytes(rest.GetText(), open);
        rest.DeleteLeft(open);
    }
    DecodeEntities(text);
    return text.ConsistsOf(" ") ? kBlankText : kText;
}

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
            heldBack = std::move(made);
            return taken;
        }
        return made;
    }
}
