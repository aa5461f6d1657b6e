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
    while (!endOfInput_) {
        if (lineEndPending_) {
            lineEndPending_ = false;
            return kLineEnd;
        }
        if (rest_.IsEmpty()) {
            if (!reader_.ReadLine(rest_)) {
                endOfInput_ = true;
            } else if (!insideTag_) {
                lineEndPending_ = true;
            }
            continue;
        }
        const int code = insideTag_ ? LexInsideTag(text) : LexText(text);
        if (code != kEnd) {
            return code;
        }
    }
    return kEnd;
}

// kEnd means: nothing to return yet, go on.
int HtmlTokenizer::LexInsideTag(TextString& text) {
    TrimLeadingBlanksAndTabs(rest_);
    if (rest_.IsEmpty()) {
        return kEnd;
    }
    if (!tagNameSeen_ && !endTag_ && rest_.GetAt(0) == '/') {
        endTag_ = true;
        rest_.DeleteLeft(1);
        TrimLeadingBlanksAndTabs(rest_);
        if (rest_.IsEmpty()) {
            return kEnd;
        }
    }
    if (rest_.GetAt(0) == '>') {
        rest_.DeleteLeft(1);
        insideTag_ = false;
        return kEnd;
    }
    rest_.TakeWord(text, false, "-_");
    if (!tagNameSeen_) {
        text.MakeUpper();
        tagNameSeen_ = true;
        return endTag_ ? kEndTagName : kStartTagName;
    }
    if (valueExpected_) {
        valueExpected_ = false;
        return kAttributeValue;
    }
    if (text == "=") {
        valueExpected_ = true;
        return kEnd;
    }
    text.MakeUpper();
    return kAttributeName;
}

int HtmlTokenizer::LexText(TextString& text) {
    const int32_t open = rest_.Find('<');
    if (open == 0) {
        rest_.DeleteLeft(1);
        insideTag_ = true;
        endTag_ = false;
        tagNameSeen_ = false;
        valueExpected_ = false;
        return kEnd;
    }
    if (open < 0) {
        rest_.MoveTo(text);
    } else {
        text.AssignBytes(rest_.GetText(), open);
        rest_.DeleteLeft(open);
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
    std::unique_ptr<HtmlToken> taken = std::move(heldBack_);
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
            heldBack_ = std::move(made);
            return taken;
        }
        return made;
    }
}
