// The built-in functions that reshape one text: case, blanks, alignment, repetition, quoting,
// the first token of a text, overlays, names made from texts, and the parts of a path. Each pops
// its arguments, the last one first, and pushes one result text.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/ProgramEnvironment.h"
#include "engine/TextSize.h"
#include "foundation/ExternalFile.h"
#include "foundation/TextItem.h"
#include "foundation/TextString.h"
#include "foundation/TextStringChars.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

namespace {

// The default for CONDQUOTED: a text made up of these characters alone stays unquoted.
constexpr const char* kIdentifierChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
constexpr const char* kDefaultPartSeparator = ".";

// Kinds of the first token of a text, as GETQUOTED reports them.
enum class TokenKind { kWord, kQuoted, kNoEndQuote, kEmpty, kOther };

// These words are what the script finds in its status variable. kOther leaves the switch and falls
// to the last return, so a value outside the listed kinds also reads as OTHER.
const char* StatusOf(TokenKind kind) {
    switch (kind) {
        case TokenKind::kWord:
            return "OK";
        case TokenKind::kQuoted:
            return "QUOTED";
        case TokenKind::kNoEndQuote:
            return "NOENDQUOTE";
        case TokenKind::kEmpty:
            return "EMPTY";
        case TokenKind::kOther:
            break;
    }
    return "OTHER";
}

// Searches by length and not up to a terminator, so a zero byte is found only when the set really
// holds one. An empty set contains nothing.
bool Contains(const TextString& set, char c) {
    return set.GetLength() > 0 && std::memchr(set.GetText(), c, set.GetLength()) != nullptr;
}

// The first token of the text: the blank and the separator characters separate tokens; a
// double quote starts a quoted token; with a non-empty only-set, other characters are tokens of
// their own. The token comes back unquoted, the rest is the text behind it.
TokenKind FirstToken(const TextString& text, const TextString& separators, const TextString& only,
                     TextString& token, TextString& rest) {
    const char* bytes = text.GetText();
    const int length = text.GetLength();
    const auto isSeparator = [&](char c) { return c == ' ' || Contains(separators, c); };
    // A double quote never belongs to a word, even when the only-set lists it: ab"c" yields ab
    // first and leaves "c" as the rest.
    const auto isWordChar = [&](char c) {
        return c != '"' && !isSeparator(c) && (only.IsEmpty() || Contains(only, c));
    };
    int start = 0;
    while (start < length && IsBlankOrTab(bytes[start])) {
        ++start;
    }
    // A run of separators counts as one gap and yields no empty tokens: with a comma as separator,
    // ",, a" starts its token at index 3.
    while (start < length && isSeparator(bytes[start])) {
        ++start;
    }
    TokenKind kind = TokenKind::kOther;
    // One character is the default length, which kOther keeps: with an only-set of letters, "+a"
    // gives the token + and the rest a.
    int end = start + 1;
    if (start == length) {
        kind = TokenKind::kEmpty;
        end = length;
    } else if (bytes[start] == '"') {
        // A doubled quote is content and is stepped over as a pair; a single one ends the token.
        // In "a""b" c the scan goes 1, 2, 4, 5 and stops at the quote at index 5, so the token
        // takes 6 bytes and the rest begins with the blank.
        while (end < length && (bytes[end] != '"' || (end + 1 < length && bytes[end + 1] == '"'))) {
            end += bytes[end] == '"' ? 2 : 1;
        }
        kind = end < length ? TokenKind::kQuoted : TokenKind::kNoEndQuote;
        // Moves behind the closing quote; without one, end already equals length and must not pass
        // it.
        end = std::min(end + 1, length);
    } else if (isWordChar(bytes[start])) {
        while (end < length && isWordChar(bytes[end])) {
            ++end;
        }
        kind = TokenKind::kWord;
    }
    // The token is cut out with its quotes and unquoted afterwards. As the rest is still read from
    // text, the token must not be the same object as text.
    token.AssignBytes(bytes + start, end - start);
    token.RemoveQuotes(false);
    text.GetFrom(end, rest);
    return kind;
}

// The width of an alignment: its integer reading, below 0 counting as 0; false, with the run
// stopped, for a width beyond the longest text.
bool PopWidth(Action& action, const char* what, int32_t& width) {
    if (!TextSizeWithin(action, action.PopWholeNumber(), TextString::kMaxLength, what, width)) {
        return false;
    }
    width = std::max(width, 0);
    return true;
}

// The position of the last occurrence of the part in the text, compared without regard to
// case; -1 when there is none.
int LastPosition(const TextString& text, const TextString& part) {
    const int partLength = part.GetLength();
    if (partLength == 0) {
        return -1;
    }
    // Walks backwards, so the first hit is the last occurrence. A part longer than the text makes
    // the start index negative, and the loop does not run.
    for (int i = text.GetLength() - partLength; i >= 0; --i) {
        if (BytesEqual(text.GetPointerAt(i), part.GetText(), partLength, false)) {
            return i;
        }
    }
    return -1;
}

// The text before (prefix) or after the last occurrence of the PREFIX/SUFFIX separator.
void PushTextPart(Action& action, ActionEnvironment& environment, bool prefix) {
    // With the default separator, a.b.c gives the prefix a.b and the suffix c. A text without the
    // separator comes back whole from both functions.
    TextString separator;
    separator = environment.TakeText(OptionIndex::PrefixSepAction);
    if (separator.IsEmpty()) {
        separator.Assign(kDefaultPartSeparator);
    }
    TextString text;
    action.PopText(text);
    const int position = LastPosition(text, separator);
    // Position 0 is a hit too: the prefix of .x is the empty text and its suffix is x.
    if (position >= 0) {
        TextString part;
        if (prefix) {
            text.GetMid(0, position, part);
        } else {
            text.GetFrom(position + separator.GetLength(), part);
        }
        text = std::move(part);
    }
    action.PushText(std::move(text));
}

}  // namespace

// The plain functions here share one pattern: pop into a local text, change it in place, and move
// it back as the result.
void UpperAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    text.MakeUpper();
    PushText(std::move(text));
}

void LowerAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    text.MakeLower();
    PushText(std::move(text));
}

void TrimAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    text.Trim();
    PushText(std::move(text));
}

void ReverseAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    text.Reverse();
    PushText(std::move(text));
}

void LeftAction::Perform(ActionEnvironment& /*environment*/) {
    int32_t width = 0;
    // The width is the last argument and so comes off the stack before the text. After a refusal
    // the run is stopped, so nothing is pushed.
    if (!PopWidth(*this, "LEFT width", width)) {
        return;
    }
    TextString text;
    PopText(text);
    text.AlignLeft(width);
    PushText(std::move(text));
}

void RightAction::Perform(ActionEnvironment& /*environment*/) {
    int32_t width = 0;
    if (!PopWidth(*this, "RIGHT width", width)) {
        return;
    }
    TextString text;
    PopText(text);
    text.AlignRight(width);
    PushText(std::move(text));
}

void CenterAction::Perform(ActionEnvironment& /*environment*/) {
    int32_t width = 0;
    if (!PopWidth(*this, "CENTER width", width)) {
        return;
    }
    TextString text;
    PopText(text);
    text.Center(width);
    PushText(std::move(text));
}

// A count that would make a text beyond the longest one stops the run.
void RepeatAction::Perform(ActionEnvironment& /*environment*/) {
    const double given = PopWholeNumber();
    TextString text;
    PopText(text);
    int32_t count = 0;
    // The limit depends on the length of the text, which is why the text is popped before the
    // count is checked. A text of 10 characters allows at most kMaxLength / 10 copies; the 1
    // avoids a division by zero for an empty text.
    if (!TextSizeWithin(*this, given, TextString::kMaxLength / std::max(text.GetLength(), 1),
                        "REPEAT count", count)) {
        return;
    }
    if (text.IsEmpty() || count <= 0) {
        PushText("");
        return;
    }
    // The check above keeps this product within kMaxLength, so the narrowing to int below loses
    // nothing.
    const int64_t length = int64_t{text.GetLength()} * count;
    TextString repeated;
    repeated.SetLength(static_cast<int>(length), false);
    // Copy i begins at i times the text length: ab repeated 3 times is written at offsets 0, 2 and
    // 4.
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(repeated.GetBuffer() + int64_t{i} * text.GetLength(), text.GetText(),
                    static_cast<size_t>(text.GetLength()));
    }
    PushText(std::move(repeated));
}

void QuotedAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    text.Quote(false, true);
    PushText(std::move(text));
}

void UnquotedAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    text.RemoveQuotes(false);
    PushText(std::move(text));
}

void CondquotedAction::Perform(ActionEnvironment& environment) {
    TextString allowed;
    allowed = environment.TakeText(OptionIndex::Condquoted2Action);
    // A given set replaces the default characters; it does not extend them.
    if (allowed.IsEmpty()) {
        allowed.Assign(kIdentifierChars);
    }
    TextString text;
    PopText(text);
    const char* bytes = text.GetText();
    // With the default set, A_1 stays as it is and A-1 is quoted. An empty text has no offending
    // character and therefore stays unquoted.
    if (!std::all_of(bytes, bytes + text.GetLength(),
                     [&](char c) { return Contains(allowed, c); })) {
        text.Quote(false, true);
    }
    PushText(std::move(text));
}

void GetquotedAction::Perform(ActionEnvironment& environment) {
    TextString separators;
    TextString only;
    separators = environment.TakeText(OptionIndex::GetquotedSeparatorAction);
    only = environment.TakeText(OptionIndex::GetquotedOnlyAction);
    ScriptVariable* restVariable = environment.TakeSlot(OptionIndex::GetquotedRestAction);
    ScriptVariable* statusVariable = environment.TakeSlot(OptionIndex::GetquotedStatusAction);
    TextString text;
    PopText(text);
    TextString token;
    TextString rest;
    // The rest keeps the separators in front of the next token: "a b" gives a and " b". Calling
    // again with the rest skips them, so a script can walk through a text token by token.
    const TokenKind kind = FirstToken(text, separators, only, token, rest);
    // Both variables are optional, and a null slot is skipped. The status is written after the
    // rest, so it wins if both options name the same variable.
    if (restVariable != nullptr) {
        restVariable->SetText(rest);
    }
    if (statusVariable != nullptr) {
        statusVariable->SetText(StatusOf(kind));
    }
    PushText(std::move(token));
}

// Pushes no result: the lines gather in the program environment, in list order, until
// OverlayAction merges them.
void OverlayListAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    for (const ListItem* line = PopReference()->GetLines().GetFirst(); line != nullptr;
         line = line->GetNext()) {
        core.AddOverlayText(static_cast<const TextLine*>(line)->GetText());
    }
}

// Adds a single text to the same collection that OverlayListAction fills, likewise without pushing
// a result.
void OverlayExpressionAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    ProgramEnvironment::Of(environment).AddOverlayText(text);
}

// Lays the gathered texts over one another in the order they were added, starting from an empty
// text, which is also the result when none were added.
void OverlayAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    TextString result;
    for (const TextItem* item = core.GetFirstOverlayText(); item != nullptr;
         item = static_cast<const TextItem*>(item->GetNext())) {
        result.Overlay(item->GetText(), ' ');
    }
    // The collection outlives this call, so without clearing it the next OVERLAY would start with
    // these texts.
    core.ClearOverlayTexts();
    PushText(std::move(result));
}

// The options only steer KeepChars; the text is the one argument taken from the stack.
void TonameAction::Perform(ActionEnvironment& environment) {
    const bool upper = environment.TakeFlag(OptionIndex::TonameUpperAction);
    TextString keep;
    TextString replacement;
    keep = environment.TakeText(OptionIndex::TonameKeepAction);
    replacement = environment.TakeText(OptionIndex::TonameToAction);
    TextString text;
    PopText(text);
    text.KeepChars(upper, replacement.GetText(), keep.GetText());
    PushText(std::move(text));
}

void NumericAction::Perform(ActionEnvironment& environment) {
    TextString allowed;
    allowed = environment.TakeText(OptionIndex::NumericOptAction);
    // The option adds to the digits here, unlike in CONDQUOTED, where it replaces the default.
    allowed.Prepend("0123456789");
    TextString text;
    PopText(text);
    text.Trim();
    const char* bytes = text.GetText();
    // Tests characters, not the form of a number: -5 is false unless the option allows the minus
    // sign, and then 5- is true as well. A text that is empty after trimming is false.
    PushBool(text.IsNotEmpty() && std::all_of(bytes, bytes + text.GetLength(),
                                              [&](char c) { return Contains(allowed, c); }));
}

void PrefixAction::Perform(ActionEnvironment& environment) {
    PushTextPart(*this, environment, true);
}

void SuffixAction::Perform(ActionEnvironment& environment) {
    PushTextPart(*this, environment, false);
}

void NamepartAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    // The name is read from this object, so it has to live until the result is pushed.
    const ExternalFile file(path.GetText());
    PushText(file.GetName());
}

void DirpartAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    // Trimmed before the file object is made, so that the name and the length used below come from
    // the same text.
    path.Trim();
    const ExternalFile file(path.GetText());
    // The directory is what remains when the name is cut off the end: C:\dir\f.txt has 12
    // characters, less 5 for f.txt leaves 7, and dropping the separator gives C:\dir. A bare f.txt
    // leaves 0, the empty text.
    int length = path.GetLength() - static_cast<int>(std::strlen(file.GetName()));
    if (length > 0 && (path.GetAt(length - 1) == '\\' || path.GetAt(length - 1) == '/')) {
        --length;
    }
    path.SetLength(std::max(length, 0), true);
    PushText(std::move(path));
}
