// The built-in functions that search, compare and take apart texts: wildcard matches, positions
// and counts of texts, replacing and translating, substrings, leading repetitions and words.
// Each pops its arguments, the last one first, and pushes one result text.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/FindOptions.h"
#include "engine/TextSize.h"
#include "foundation/DecimalNumber.h"
#include "foundation/TextString.h"
#include "foundation/TextStringChars.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "platform/text/DecimalReading.h"

namespace {

// Stands for "no line counted yet" while LEADING looks for the smallest count of a list.
constexpr int32_t kNoLeadingCount = 99999999;

// The end of the word that starts at the position. Double quotes enclose characters that would
// separate, and two double quotes inside stand for one.
template <class IsSeparator>
int WordEnd(const char* bytes, int length, int position, IsSeparator isSeparator) {
    while (position < length && !isSeparator(bytes[position])) {
        if (bytes[position++] != '"') {
            continue;
        }
        while (position < length) {
            if (bytes[position] == '"' && position + 1 < length && bytes[position + 1] == '"') {
                position += 2;
            } else if (bytes[position++] == '"') {
                break;
            }
        }
    }
    return position;
}

template <class IsSeparator>
int SkipSeparators(const char* bytes, int length, int position, IsSeparator isSeparator) {
    while (position < length && isSeparator(bytes[position])) {
        ++position;
    }
    return position;
}

// How often the repeated text stands back to back at the start of the text; 0 for a text of
// blanks and tabs only.
int32_t LeadingCount(const TextString& text, const char* repeated) {
    return text.IsBlank() ? 0 : text.CountLeading(repeated);
}

// -1, 0 or 1 as the first text sorts before, with or after the second, byte by byte.
int CompareTexts(const TextString& first, const TextString& second, bool caseSensitive) {
    const int common = std::min(first.GetLength(), second.GetLength());
    for (int i = 0; i < common; ++i) {
        char a = first.GetAt(i);
        char b = second.GetAt(i);
        if (!caseSensitive) {
            a = ToLowerAscii(a);
            b = ToLowerAscii(b);
        }
        if (a != b) {
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
        }
    }
    return first.GetLength() == second.GetLength()  ? 0
           : first.GetLength() < second.GetLength() ? -1
                                                    : 1;
}

}  // namespace

void MatchAction::Perform(ActionEnvironment& environment) {
    const bool caseSensitive = !environment.TakeFlag(OptionIndex::MatchNocaseAction);
    TextString separatorText;
    separatorText = environment.TakeText(OptionIndex::MatchSeparatorAction);
    TextString pattern;
    TextString text;
    PopText(pattern);
    PopText(text);
    pattern.Trim();
    text.Trim();
    // The pattern is a list only without regard to case.
    const char separator = caseSensitive ? 0 : FindOptions::SeparatorOf(separatorText);
    PushBool(FindOptions::MatchesPattern(text, pattern.GetText(), separator, caseSensitive));
}

void FindAction::Perform(ActionEnvironment& environment) {
    const FindOptions options(environment);
    TextString what;
    TextString text;
    PopText(what);
    PopText(text);
    if (options.IsMatch()) {
        if (options.Matches(text, what.GetText())) {
            PushInteger(1);
        } else {
            PushBool(false);
        }
        return;
    }
    const int position = text.Find(what.GetText(), 0, options.IsCaseSensitive());
    if (position >= 0) {
        PushInteger(position + 1);
    } else {
        PushBool(false);
    }
}

void CountstringAction::Perform(ActionEnvironment& environment) {
    const bool caseSensitive = !environment.TakeFlag(OptionIndex::FindNocaseAction);
    const TextString& what = PopTextInPlace();
    const TextString& text = PopTextInPlace();
    PushInteger(text.CountOccurrences(what.GetText(), caseSensitive));
}

void ReplaceAction::Perform(ActionEnvironment& environment) {
    const bool caseSensitive = !environment.TakeFlag(OptionIndex::ReplaceNocaseAction);
    TextString replacement;
    TextString old;
    TextString text;
    PopText(replacement);
    PopText(old);
    PopText(text);
    text.Replace(old.GetText(), replacement.GetText(), caseSensitive);
    PushText(std::move(text));
}

void TranslateAction::Perform(ActionEnvironment& /*environment*/) {
    TextString to;
    TextString from;
    TextString text;
    PopText(to);
    PopText(from);
    PopText(text);
    text.Translate(from.GetText(), to.GetText());
    PushText(std::move(text));
}

// The length is the language's reading of its text cut toward zero ("2.9" takes 2 characters);
// one beyond the longest text stops the run.
void SubstringAction::Perform(ActionEnvironment& environment) {
    int32_t givenLength = 0;
    if (!TextSizeWithin(
            *this,
            platform::ReadTruncatedDecimal(
                environment.TakeTextInPlace(OptionIndex::SubstringLengthAction).GetView()),
            TextString::kMaxLength, "SUBSTR length", givenLength)) {
        return;
    }
    int64_t length = givenLength;
    const int64_t start = PopNumber();
    TextString text;
    PopText(text);
    if (length == 0) {
        length = text.GetLength() - start + 1;
    }
    int64_t offset = start - 1;
    if (offset < 0) {
        length += offset;
        offset = 0;
    }
    TextString part;
    if (length >= 1) {
        // GetMid fills with blanks behind the end of the text.
        text.GetMid(static_cast<int>(std::min<int64_t>(offset, text.GetLength())),
                    static_cast<int>(std::min<int64_t>(length, TextString::kMaxLength)), part);
    }
    PushText(std::move(part));
}

void LeadingAction::Perform(ActionEnvironment& environment) {
    TextString text;
    TextString repeated;
    text = environment.TakeText(OptionIndex::LeadingExpressionAction);
    repeated = environment.TakeText(OptionIndex::LeadingRepeatAction);
    ScriptVariable* list = environment.TakeSlot(OptionIndex::LeadingListAction);
    if (repeated.IsEmpty()) {
        repeated.Assign(" ");
    }
    if (list == nullptr) {
        PushInteger(LeadingCount(text, repeated.GetText()));
        return;
    }
    int32_t smallest = kNoLeadingCount;
    for (const ListItem* item = list->GetLines().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        const TextString& line = static_cast<const TextLine*>(item)->GetText();
        if (!line.IsBlank()) {
            smallest = std::min(smallest, LeadingCount(line, repeated.GetText()));
        }
    }
    PushInteger(smallest == kNoLeadingCount ? 0 : smallest);
}

// The word is cut out of the text where it stands on the stack, which then holds the result.
void WordAction::Perform(ActionEnvironment& environment) {
    const TextString& separators = environment.TakeTextInPlace(OptionIndex::WordSeparatorAction);
    std::array<bool, 256> separatorBytes{};
    separatorBytes[static_cast<unsigned char>(' ')] = true;
    for (const char c : separators.GetView()) {
        separatorBytes[static_cast<unsigned char>(c)] = true;
    }
    const auto isSeparator = [&](char c) { return separatorBytes[static_cast<unsigned char>(c)]; };
    // Read whole, as every count is ("2E3" is 2000); blanks are not removed.
    const int32_t number = DecimalNumber(PopTextInPlace());
    TextString& text = TopAsText();
    const char* bytes = text.GetText();
    const int length = text.GetLength();
    int start = SkipSeparators(bytes, length, 0, isSeparator);
    for (int32_t n = 1; n < number && start < length; ++n) {
        start =
            SkipSeparators(bytes, length, WordEnd(bytes, length, start, isSeparator), isSeparator);
    }
    if (number < 1 || start >= length) {
        text.Clear();
        return;
    }
    text.AssignBytes(bytes + start, WordEnd(bytes, length, start, isSeparator) - start);
    text.RemoveQuotes(false);
}

void RemoveWordsAction::Perform(ActionEnvironment& /*environment*/) {
    const int32_t count = PopNumber();
    TextString text;
    PopText(text);
    const auto isBlank = [](char c) { return c == ' '; };
    const char* bytes = text.GetText();
    const int length = text.GetLength();
    int position = 0;
    for (int32_t n = 0; n < count && position < length; ++n) {
        position = SkipSeparators(bytes, length, position, isBlank);
        position = WordEnd(bytes, length, position, isBlank);
        position = SkipSeparators(bytes, length, position, IsBlankOrTab);
    }
    text.DeleteLeft(position);
    PushText(std::move(text));
}

// The second text is compared against the first.
void TextcompareAction::Perform(ActionEnvironment& environment) {
    const bool caseSensitive = !environment.TakeFlag(OptionIndex::TextcompareNocaseAction);
    TextString second;
    TextString first;
    PopText(second);
    PopText(first);
    second.TrimRight();
    first.TrimRight();
    PushInteger(CompareTexts(second, first, caseSensitive));
}
