// The parsing and matching members of TextString: tokens, words, quoting, escapes, wildcards,
// extraction, replacement, path folding, tabs, character filters and line input.

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/TextString.h"
#include "foundation/TextStringChars.h"

namespace {

constexpr char kDoubleQuote = '"';
constexpr char kSingleQuote = '\'';

// ---- Tokens ----

enum CharClass : unsigned char {
    kOther = 0,
    kQuoteClass = 1,
    kSeparatorClass = 2,
    kWordClass = 4,
};

using ClassTable = std::array<unsigned char, 256>;

// Later assignments win, so their order settles conflicts: a blank or double quote listed in
// wordChars loses its word class again, and a double quote passed as a separator no longer opens a
// quoted token. Without wordChars the remaining bytes all belong to words; with it, an unlisted
// byte is kOther and forms a token by itself.
ClassTable BuildClassTable(char separator, bool controlSeparators, const char* extraSeparators,
                           const char* wordChars) {
    ClassTable table;
    const bool listed = wordChars && *wordChars;
    table.fill(listed ? kOther : kWordClass);
    for (const char* p = listed ? wordChars : ""; *p; ++p) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        table[static_cast<unsigned char>(*p)] = kWordClass;
    }
    table[' '] = kSeparatorClass;
    table[static_cast<unsigned char>(kDoubleQuote)] = kQuoteClass;
    if (separator != 0) {
        table[static_cast<unsigned char>(separator)] = kSeparatorClass;
    }
    for (const char* p = extraSeparators ? extraSeparators : ""; *p; ++p) {
        table[static_cast<unsigned char>(*p)] = kSeparatorClass;
    }
    if (controlSeparators) {
        table['\r'] = kSeparatorClass;
        table['\n'] = kSeparatorClass;
        table['\t'] = kSeparatorClass;
    }
    return table;
}

struct TokenScanner {
    const char* text;
    int length;
    // Held by reference, so the table must outlive the scanner.
    const ClassTable& table;

    // Does no range check; position must be below length, which the callers test first.
    unsigned char ClassAt(int position) const {
        return table[static_cast<unsigned char>(text[position])];
    }

    int SkipSeparators(int position) const {
        while (position < length && ClassAt(position) == kSeparatorClass) {
            ++position;
        }
        return position;
    }

    // Scans the token at position; end receives the position after it.
    int Scan(int position, int& end) const {
        end = position;
        if (position >= length) {
            return TextString::kNoToken;
        }
        const unsigned char charClass = ClassAt(position);
        if (charClass == kQuoteClass) {
            // In "a""b" with its quotes, the quote at 2 is followed by another at 3 and both are
            // passed over; the quote at 5 has none after it, so end becomes 6. Separators inside
            // the quotes have no effect.
            for (int p = position + 1; p < length; ++p) {
                if (ClassAt(p) != kQuoteClass) {
                    continue;
                }
                if (p + 1 < length && ClassAt(p + 1) == kQuoteClass) {
                    ++p;  // a doubled quote stands for one
                    continue;
                }
                end = p + 1;
                return TextString::kQuotedToken;
            }
            // Without a closing quote the token takes the whole rest of the text, and the return
            // value tells the caller so.
            end = length;
            return TextString::kUnterminatedToken;
        }
        if (charClass == kWordClass) {
            while (end < length && ClassAt(end) == kWordClass) {
                ++end;
            }
            return TextString::kWordToken;
        }
        end = position + 1;
        return TextString::kSingleCharToken;
    }
};

// Position after a quoted word starting at position: two quotes in a row stand for one.
int EndOfQuoted(const char* text, int length, int position) {
    const char quote = text[position];
    for (int p = position + 1; p < length; ++p) {
        if (text[p] != quote) {
            continue;
        }
        if (p + 1 < length && text[p + 1] == quote) {
            ++p;
            continue;
        }
        return p + 1;
    }
    return length;
}

// ---- Wildcards ----

bool IsSkippableAtTextEnd(char patternChar) {
    return patternChar == ' ' || patternChar == '?' || patternChar == '*';
}

bool OnlyBlanks(const char* begin, const char* end) {
    return std::all_of(begin, end, [](char c) { return c == ' '; });
}

// "*" matches any run, "?" one character and every other pattern character itself. At the end
// of the text "?" and a blank match nothing, and trailing blanks of the text are ignored. On a
// mismatch the last "*" takes one more character, so the first place where the rest fits is
// not the only one tried.
bool MatchWithBacktracking(const char* text, int length, const char* pattern, bool caseSensitive) {
    const std::string_view pat(pattern);
    const size_t patternLength = pat.size();
    const size_t noStar = std::string_view::npos;
    int t = 0;
    size_t p = 0;
    size_t starPattern = noStar;
    int starText = 0;
    for (;;) {
        // The end of the text is tested before the pattern characters, because there "?" is
        // skipped instead of consuming a character.
        if (t == length) {
            while (p < patternLength && IsSkippableAtTextEnd(pat[p])) {
                ++p;
            }
            if (p == patternLength) {
                return true;
            }
        } else if (p == patternLength) {
            if (OnlyBlanks(text + t, text + length)) {
                return true;
            }
        } else if (pat[p] == '*') {
            // Only the latest star is remembered. It starts out matching nothing, and starText
            // marks where the text after its run begins.
            starPattern = p++;
            starText = t;
            continue;
        } else if (pat[p] == '?' || CharsEqual(pat[p], text[t], caseSensitive)) {
            ++p;
            ++t;
            continue;
        }
        // With no star to widen, or with the star already reaching the end of the text, no other
        // attempt is left. Since starText grows on every retry, the loop must end.
        if (starPattern == noStar || starText >= length) {
            return false;
        }
        // Pattern "*ab" on "aab": "a" fits at 0 but "b" fails at 1, so the star takes one
        // character and matching resumes at text position 1, where "ab" fits.
        p = starPattern + 1;
        t = ++starText;
    }
}

// ---- Extraction ----

// Length of the literal run at pattern: up to the next wildcard or the end.
int LiteralRunLength(const char* pattern, char skip, char capture) {
    int n = 0;
    while (pattern[n] && pattern[n] != skip && pattern[n] != capture) {
        ++n;
    }
    return n;
}

// Returns length when the run is not found. A real hit can't be confused with that, because the
// run passed in holds at least one character and so starts before the end.
int FindRun(const char* text, int length, int from, const char* run, int runLength,
            bool caseSensitive) {
    for (int i = from; i + runLength <= length; ++i) {
        if (BytesEqual(text + i, run, runLength, caseSensitive)) {
            return i;
        }
    }
    return length;
}

bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// A blank is refused even when the list contains it. Without a list, ASCII letters and digits are
// allowed.
bool IsAllowed(char c, const char* allowed) {
    if (c == ' ') {
        return false;
    }
    if (allowed && *allowed) {
        // strchr also finds the terminating zero of the list, so a zero byte has to be excluded
        // first.
        return c != 0 && std::strchr(allowed, c) != nullptr;
    }
    return IsAsciiLetterOrDigit(c);
}

}  // namespace

// Bytes from 0x80 up count as word characters, so letters encoded outside ASCII don't split a
// word. The test for zero is needed because strchr would match the terminator of extra.
bool IsWordChar(unsigned char c, const char* extra) {
    return IsAsciiLetterOrDigit(static_cast<char>(c)) || c >= 0x80 || c == '_' ||
           (extra && c != 0 && std::strchr(extra, c));
}

// Tokens are numbered from 1. For n = 2 on the text a "b c" d, the first pass moves position to 1,
// the separator skip gives start 2, and the scan ends at 7; out receives b c without its quotes.
// When there is no such token, out is empty and both positions equal length.
int TextString::GetToken(TextString& out, int n, char separator, int* endPosition,
                         int* startPosition, bool controlSeparators, const char* extraSeparators,
                         const char* wordChars) const {
    // out is cleared before the text is read, so a string that is its own output has to be read
    // from a copy.
    if (&out == this) {
        const TextString copy(*this);
        return copy.GetToken(out, n, separator, endPosition, startPosition, controlSeparators,
                             extraSeparators, wordChars);
    }
    out.Clear();
    if (endPosition) {
        *endPosition = length;
    }
    if (startPosition) {
        *startPosition = length;
    }
    if (IsEmpty() || n < 1) {
        return kNoToken;
    }
    const ClassTable table =
        BuildClassTable(separator, controlSeparators, extraSeparators, wordChars);
    const TokenScanner scanner{Data(), length, table};
    int position = 0;
    // Passes over n - 1 tokens. Scan writes its end straight into position, and a quoted token
    // counts as one whatever it contains.
    for (; n > 1 && position < length; --n) {
        scanner.Scan(scanner.SkipSeparators(position), position);
    }
    const int start = scanner.SkipSeparators(position);
    int end = start;
    const int kind = scanner.Scan(start, end);
    if (kind == kNoToken) {
        return kNoToken;
    }
    if (startPosition) {
        *startPosition = start;
    }
    if (endPosition) {
        *endPosition = end;
    }
    out.AssignBytes(Data() + start, end - start);
    // Escapes such as \n are decoded only when control characters act as separators, and only in a
    // token that starts with a quote.
    out.RemoveQuotes(controlSeparators, kDoubleQuote);
    return kind;
}

// Removes everything up to the end of the first token. The separator after it stays and is skipped
// by the next call. If no token is found, end equals the length and the whole text is removed.
int TextString::TakeToken(TextString& out, char separator, bool controlSeparators,
                          const char* extraSeparators, const char* wordChars) {
    int end = 0;
    const int kind =
        GetToken(out, 1, separator, &end, nullptr, controlSeparators, extraSeparators, wordChars);
    DeleteLeft(end);
    return kind;
}

int TextString::TakeWord(TextString& out, bool blankOnly, const char* extraWordChars) {
    // The word goes through a temporary, so that shortening this string can't damage the result;
    // the string then ends up holding the word and loses the rest.
    if (&out == this) {
        TextString word;
        const int consumed = TakeWord(word, blankOnly, extraWordChars);
        out = std::move(word);
        return consumed;
    }
    // If only blanks are left, ReadWord returns 0 and nothing is deleted, so a result of 0 tells
    // the caller that there was no word.
    const int end = ReadWord(0, out, blankOnly, extraWordChars);
    DeleteLeft(end);
    return end;
}

// Only blanks are skipped, not tabs. By default "ab, c" gives "ab", then ",", then "c"; with
// blankOnly the first word is "ab,". Returns the position after the word, or start unchanged if
// none follows. out must be another string, because it is cleared before the text is read.
int TextString::ReadWord(int start, TextString& out, bool blankOnly,
                         const char* extraWordChars) const {
    out.Clear();
    const char* newText = GetText();
    int wordStart = start;
    while (wordStart < length && newText[wordStart] == ' ') {
        ++wordStart;
    }
    if (wordStart >= length) {
        return start;
    }
    start = wordStart;
    const char first = newText[start];
    // One character is the minimum, so a character that is neither a quote nor a word character
    // becomes a word by itself and a caller reading in a loop always advances.
    int end = start + 1;
    if (first == kSingleQuote || first == kDoubleQuote) {
        end = EndOfQuoted(newText, length, start);
    } else if (blankOnly) {
        while (end < length && newText[end] != ' ') {
            ++end;
        }
    } else if (IsWordChar(first, extraWordChars)) {
        while (end < length && IsWordChar(newText[end], extraWordChars)) {
            ++end;
        }
    }
    out.AssignBytes(newText + start, end - start);
    // Only double quotes are removed; a word in single quotes keeps them.
    if (first == kDoubleQuote) {
        out.RemoveQuotes(false, kDoubleQuote);
    }
    return end;
}

// Works in place: write starts behind read and never overtakes it. Text after the closing quote is
// dropped, and an unclosed quote keeps everything to the end. A text that doesn't start with the
// quote is only trimmed, without any decoding.
void TextString::RemoveQuotes(bool unescape, char quote) {
    Trim();
    if (IsEmpty() || text[0] != quote) {
        return;
    }
    char* newText = Data();
    int write = 0;
    int read = 1;
    while (read < length) {
        if (newText[read] == quote) {
            if (read + 1 < length && newText[read + 1] == quote) {
                newText[write++] = quote;
                read += 2;
                continue;
            }
            break;
        }
        newText[write++] = newText[read++];
    }
    ResizeKeeping(write);
    if (unescape) {
        Unescape(true);
    }
}

// An empty string passes the letters-and-digits test, so with onlyIfNeeded it stays empty rather
// than becoming a pair of quotes.
void TextString::Quote(bool onlyIfNeeded, bool escape, char quote) {
    if (onlyIfNeeded &&
        std::all_of(Data(), Data() + length, [](char c) { return IsAsciiLetterOrDigit(c); })) {
        return;
    }
    const int quotes = static_cast<int>(std::count(Data(), Data() + length, quote));
    TextString quoted;
    // Each inner quote is doubled and two enclose the text: a"b has one, so it grows by 3 to 6
    // characters. The sum is taken in 64 bits so that it can't overflow an int.
    quoted.SetLength(GrownLength(int64_t{quotes} + 2), false);
    char* out = quoted.Data();
    *out++ = quote;
    for (int i = 0; i < length; ++i) {
        *out++ = text[i];
        if (text[i] == quote) {
            *out++ = quote;
        }
    }
    *out = quote;
    *this = std::move(quoted);
    if (escape) {
        Unescape(false);
    }
}

// Works in both directions: decode turns \n, \r and \t into control characters, otherwise control
// characters become those pairs. When decoding, an unknown pair such as \x keeps its backslash, as
// does a backslash at the very end.
void TextString::Unescape(bool decode) {
    if (IsEmpty()) {
        return;
    }
    if (decode) {
        char* newText = Data();
        int write = 0;
        for (int read = 0; read < length; ++read) {
            char c = newText[read];
            if (c == '\\' && read + 1 < length) {
                const char next = newText[read + 1];
                const char decoded = next == 'n'   ? '\n'
                                     : next == 'r' ? '\r'
                                     : next == 't' ? '\t'
                                                   : 0;
                if (decoded != 0) {
                    c = decoded;
                    ++read;
                }
            }
            newText[write++] = c;
        }
        ResizeKeeping(write);
        return;
    }
    const auto isControl = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
    // Every control character becomes two characters, so their number is exactly the growth in
    // length.
    const int controls = static_cast<int>(std::count_if(Data(), Data() + length, isControl));
    if (controls == 0) {
        return;
    }
    TextString encoded;
    encoded.SetLength(GrownLength(controls), false);
    char* out = encoded.Data();
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (isControl(c)) {
            *out++ = '\\';
            *out++ = c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
        } else {
            *out++ = c;
        }
    }
    *this = std::move(encoded);
}

// A null or empty pattern matches only an empty string.
bool TextString::MatchWildcard(const char* pattern, bool caseSensitive) const {
    if (!pattern || !*pattern) {
        return IsEmpty();
    }
    return MatchWithBacktracking(GetText(), length, pattern, caseSensitive);
}

// Returns the number, from 1, of the first matching pattern, or 0. Empty pieces are counted but
// never match: with separator ";" the list "a*;;b*" gives 3 for "bx".
int TextString::MatchWildcardList(const char* patternList, char separator,
                                  bool caseSensitive) const {
    if (!patternList) {
        return 0;
    }
    TextString piece;
    int number = 0;
    const char* start = patternList;
    for (;;) {
        // For separator 0 strchr would find the terminator, and start would then move past the end
        // of the list; the test makes the whole list one pattern instead.
        const char* end = separator != 0 ? std::strchr(start, separator) : nullptr;
        const char* pieceEnd = end ? end : start + std::strlen(start);
        ++number;
        piece.AssignBytes(start, static_cast<int>(pieceEnd - start));
        piece.Trim();
        if (piece.IsNotEmpty() && MatchWildcard(piece.GetText(), caseSensitive)) {
            return number;
        }
        if (!end) {
            return 0;
        }
        start = end + 1;
    }
}

// With capture "#", pattern "size # mm" on "size 12 mm" reaches the wildcard at text position 5,
// finds the run " mm" at 7 and captures "12". The run is taken at its first occurrence, with no
// second try as in MatchWildcard. A later capture replaces an earlier one.
bool TextString::Extract(TextString& out, const char* pattern, char skipWildcard,
                         char captureWildcard, bool caseSensitive) const {
    if (&out == this) {
        const TextString copy(*this);
        return copy.Extract(out, pattern, skipWildcard, captureWildcard, caseSensitive);
    }
    out.Clear();
    if (!pattern || !*pattern || IsEmpty()) {
        return false;
    }
    const auto isWildcard = [&](char c) { return c == skipWildcard || c == captureWildcard; };
    const char* newText = Data();
    int t = 0;
    const char* p = pattern;
    bool failed = false;
    while (*p && !failed) {
        if (*p == ' ') {
            // A run of blanks in the pattern needs at least one blank in the text, but the two
            // runs may differ in length.
            failed = t >= length || newText[t] != ' ';
            while (t < length && newText[t] == ' ') {
                ++t;
            }
            while (*p == ' ') {
                ++p;
            }
        } else if (isWildcard(*p)) {
            const bool capture = *p == captureWildcard;
            ++p;
            if (!*p) {
                if (capture) {
                    out.AssignBytes(newText + t, length - t);
                    out.TrimRight();
                }
                t = length;
            } else if (isWildcard(*p)) {
                // Two wildcards side by side fail, as no literal text would mark where the first
                // one ends.
                failed = true;
            } else {
                const int runLength = LiteralRunLength(p, skipWildcard, captureWildcard);
                const int found = FindRun(newText, length, t, p, runLength, caseSensitive);
                if (capture) {
                    out.AssignBytes(newText + t, found - t);
                }
                // p stays at the start of the run, so the loop compares the run again. If it was
                // not found, t equals length and that comparison fails.
                t = found;
            }
        } else {
            failed = t >= length || !CharsEqual(*p, newText[t], caseSensitive);
            ++t;
            ++p;
        }
    }
    while (t < length && newText[t] == ' ') {
        ++t;
    }
    // The pattern must account for the whole text apart from trailing blanks. out is cleared so
    // that a failure leaves no partial capture behind.
    if (failed || *p || t < length) {
        out.Clear();
        return false;
    }
    return true;
}

// Matches are taken from left to right without overlap and inserted text isn't searched again, so
// replacing "aa" in "aaa" counts 1.
int TextString::Replace(const char* find, const char* replacement, bool caseSensitive) {
    const int findLength = find ? static_cast<int>(std::strlen(find)) : 0;
    if (findLength == 0 || IsEmpty() || length < findLength) {
        return 0;
    }
    // Copies guard against texts that point into this string's own buffer.
    const std::string findText(find, findLength);
    const std::string replacementText(replacement ? replacement : "");
    const int replacementLength = static_cast<int>(replacementText.size());
    int count = 0;
    // With equal lengths the bytes can be overwritten in place, without building a second string.
    if (replacementLength == findLength) {
        for (int i = 0; i + findLength <= length;) {
            if (BytesEqual(text.get() + i, findText.data(), findLength, caseSensitive)) {
                std::memcpy(text.get() + i, replacementText.data(), findLength);
                ++count;
                i += findLength;
            } else {
                ++i;
            }
        }
        return count;
    }
    std::string result;
    result.reserve(length);
    // Marks the end of the last match. In "a-b-c" the matches at 1 and 3 append "a" and "b" before
    // their replacements, and the final append adds "c".
    int copied = 0;
    for (int i = 0; i + findLength <= length;) {
        if (BytesEqual(text.get() + i, findText.data(), findLength, caseSensitive)) {
            result.append(text.get() + copied, i - copied);
            result.append(replacementText);
            ++count;
            i += findLength;
            copied = i;
        } else {
            ++i;
        }
    }
    if (count > 0) {
        result.append(text.get() + copied, length - copied);
        AssignResult(result);
    }
    return count;
}

void TextString::FoldParentDirectories() {
    // Rebuilds the path in place; every time the output ends in "\..\" after a name that has a
    // separator before it, the name and the step are dropped.
    char* newText = Data();
    int write = 0;
    for (int read = 0; read < length; ++read) {
        newText[write++] = newText[read];
        // Tests the output rather than the input, so steps can chain: "/a/b/../../c" shrinks to
        // "/a/", then to "/", and ends as "/c". A final ".." with no separator after it stays. The
        // minimum of 5 keeps all the indexes below in range.
        if (write < 5 || !IsPathSeparator(newText[write - 1]) || newText[write - 2] != '.' ||
            newText[write - 3] != '.' || !IsPathSeparator(newText[write - 4])) {
            continue;
        }
        int before = write - 5;
        while (before >= 0 && !IsPathSeparator(newText[before])) {
            --before;
        }
        if (before >= 0) {
            write = before + 1;
        }
    }
    ResizeKeeping(write);
}

int TextString::ExpandTabs(int tabWidth) {
    if (tabWidth < 1 || !ContainsChar('\t')) {
        return 0;
    }
    // This pass computes the final length and must use the same rule as the copying pass, or the
    // buffer size would be wrong. With width 4, "ab" and a tab reach column 4; a tab already on a
    // stop adds 4 blanks. Columns count from the start of the string, and a newline doesn't reset
    // them.
    int64_t expandedLength = 0;
    for (int i = 0; i < length; ++i) {
        expandedLength += text[i] == '\t' ? tabWidth - expandedLength % tabWidth : 1;
    }
    TextString expanded;
    expanded.SetLength(GrownLength(expandedLength - length), false);
    int tabs = 0;
    int column = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '\t') {
            expanded.text[column++] = text[i];
            continue;
        }
        const int blanks = tabWidth - column % tabWidth;
        std::memset(expanded.text.get() + column, ' ', blanks);
        column += blanks;
        ++tabs;
    }
    *this = std::move(expanded);
    return tabs;
}

// Upper-casing comes before the filter, so a list used with upperCase has to name the capital
// letters. Each refused character inserts the replacement once; a null replacement just drops it.
void TextString::KeepChars(bool upperCase, const char* replacement, const char* allowed) {
    Trim();
    if (IsEmpty()) {
        return;
    }
    if (upperCase) {
        MakeUpper();
    }
    const std::string_view insert(replacement ? replacement : "");
    std::string kept;
    kept.reserve(length);
    for (int i = 0; i < length; ++i) {
        if (IsAllowed(text[i], allowed)) {
            kept += text[i];
        } else {
            kept += insert;
        }
    }
    AssignResult(kept);
}

// Blanks at both ends survive. With "*", " ab c " becomes " ** * ", or " **** " when all is set.
// In a text of only blanks first passes last and nothing changes.
void TextString::Mask(char mask, bool all) {
    int first = 0;
    while (first < length && text[first] == ' ') {
        ++first;
    }
    int last = length - 1;
    while (last > first && text[last] == ' ') {
        --last;
    }
    for (int i = first; i <= last; ++i) {
        if (all || text[i] != ' ') {
            text[i] = mask;
        }
    }
}

// The order of the two positions chooses between keeping and deleting. On "abcdef", (2, 4) keeps
// "cd" and (4, 2) removes it, leaving "abef"; (-1, 2) keeps "ab" and (2, -1) keeps "cdef". Two
// negative or equal positions change nothing.
void TextString::Cut(int first, int second) {
    if (IsEmpty() || first == second) {
        return;
    }
    if (first < 0) {
        if (second >= 0 && second < length) {
            SetLength(second, true);
        }
    } else if (second < 0) {
        DeleteLeft(first);
    } else if (first < second) {
        DeleteLeft(first);
        // The left part is already gone, so the end has moved down by first.
        SetLength(second - first, true);
    } else if (first >= length) {
        if (second < length) {
            SetLength(second, true);
        }
    } else {
        Delete(second, first - second);
    }
}

// Existing characters win except where they equal the placeholder: "A__D" over source "xyzw" with
// "_" gives "AyzD". An empty string simply takes the source.
void TextString::Overlay(const char* source, char placeholder) {
    // A copy, since padding may move this string's buffer and source could point into it.
    const std::string sourceText(source ? source : "");
    const int sourceLength = static_cast<int>(sourceText.size());
    if (IsEmpty()) {
        AssignBytes(sourceText.data(), sourceLength);
        return;
    }
    if (length < sourceLength) {
        SetLength(sourceLength, true);
    }
    for (int i = 0; i < sourceLength; ++i) {
        if (text[i] == placeholder) {
            text[i] = sourceText[i];
        }
    }
}

void TextString::Overwrite(int position, int count, const char* source) {
    // A copy, since padding may move this string's buffer and source could point into it.
    const std::string sourceText(source ? source : "");
    const char* from = sourceText.data();
    int available = static_cast<int>(sourceText.size());
    if (position < 0) {
        // The part that falls before the string is cut off: position -2, count 5 and "abcde" leave
        // "cde" with count 3 at position 0.
        const int skipped = std::min(-position, available);
        from += skipped;
        available -= skipped;
        count += position;
        position = 0;
    }
    const int end = GrownLength(int64_t{position} + count - length);
    if (length < end) {
        SetLength(end, true);
    }
    // This comes after the lengthening, so a position beyond the end extends the string even when
    // count is 0.
    if (count <= 0) {
        return;
    }
    const int copied = std::min(count, available);
    std::memmove(Data() + position, from, copied);
    // A source shorter than count is filled up with blanks, so count 5 with "abc" writes two of
    // them.
    std::memset(Data() + position + copied, ' ', count - copied);
}

// Removes the markers together with the text between them: "x<a>y" becomes "xy" and out gets "a".
// If a marker isn't found, nothing is deleted and out is cleared.
bool TextString::ExtractBetween(const char* startMarker, const char* endMarker, TextString& out) {
    TextString between;
    const int start = IsEmpty() ? -1 : Find(startMarker, 0, true);
    const int contentStart = start < 0 ? 0 : start + static_cast<int>(std::strlen(startMarker));
    // The result is used as a distance from contentStart, not as a position in the whole string.
    const int contentLength = start < 0 ? -1 : Find(endMarker, contentStart, true);
    if (contentLength < 0) {
        out.Clear();
        return false;
    }
    const int end = contentStart + contentLength + static_cast<int>(std::strlen(endMarker));
    between.AssignBytes(Data() + contentStart, contentLength);
    Delete(start, end - start);
    // Assigned only after the deletion, so out still ends up with the extracted text if it is this
    // same string.
    out = std::move(between);
    return true;
}

namespace {

// Holds the stream's lock for a scope, which the unlocked read calls rely on when threads share a
// stream. The destructor releases it on an exception too; a copy would unlock twice.
class StreamLock {
public:
    explicit StreamLock(std::FILE* newStream) : stream(newStream) { flockfile(stream); }
    ~StreamLock() { funlockfile(stream); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    std::FILE* stream;
};

}  // namespace

namespace {

// Drops the carriage returns of a piece of line; returns its new length.
size_t DropCarriageReturns(char* bytes, size_t length) {
    char* end = bytes + length;
    // Starts at the first carriage return, so a piece without one is left untouched. All of them
    // go, not just one before the newline.
    char* out = static_cast<char*>(std::memchr(bytes, '\r', length));
    if (out == nullptr) {
        return length;
    }
    for (const char* in = out; in != end; ++in) {
        if (*in != '\r') {
            *out++ = *in;
        }
    }
    return static_cast<size_t>(out - bytes);
}

// Reads at most room - 1 bytes of the stream up to and including the next newline; returns how
// many, or -1 at the end or a failure. fgets ends what it copies with a zero byte; the piece is
// filled with newlines first, so that the last zero byte marks the end even when the line
// itself holds zero bytes.
int ReadPiece(std::FILE* stream, char* piece, int room) {
    std::memset(piece, '\n', static_cast<size_t>(room));
    if (fgets_unlocked(piece, room, stream) == nullptr) {
        return -1;
    }
    // For "ab" and a newline the terminator is at index 3, so 3 is returned; the newline fill
    // behind it contains no zero that could be taken for it.
    const void* end = memrchr(piece, 0, static_cast<size_t>(room));
    return static_cast<int>(static_cast<const char*>(end) - piece);
}

}  // namespace

bool TextString::ReadLine(std::FILE* stream, int maxLength) {
    // The library finds the newline in its buffer and copies the line in pieces; a short line
    // is one piece, longer ones gather in a growing string. A piece never reaches past the
    // first byte beyond the largest line allowed, so the stream stops where the byte-wise
    // reading stopped when it finds the line too long.
    std::array<char, 256> piece;
    std::string longLine;
    size_t kept = 0;
    bool readAny = false;
    bool ended = false;
    const StreamLock lock(stream);
    while (!ended) {
        // The extra 2 are one byte beyond the limit and the terminator of fgets. With maxLength 10
        // and nothing kept, up to 11 bytes are read: ten characters and their newline, or one too
        // many. Since kept never exceeds maxLength here, room is at least 2 and each read can
        // advance.
        const size_t allowed = static_cast<size_t>(maxLength) - kept + 2;
        const int room = static_cast<int>(std::min(piece.size(), allowed));
        // This local hides the string's own length member inside the loop.
        int length = ReadPiece(stream, piece.data(), room);
        if (length < 0) {
            break;
        }
        readAny = true;
        if (length > 0 && piece[length - 1] == '\n') {
            --length;
            ended = true;
        }
        length = static_cast<int>(DropCarriageReturns(piece.data(), static_cast<size_t>(length)));
        kept += static_cast<size_t>(length);
        if (kept > static_cast<size_t>(maxLength)) {
            // Thrown before anything is assigned, so the string keeps its previous text.
            throw std::length_error("line longer than the largest line allowed");
        }
        // The usual short line is assigned directly, without going through longLine.
        if (ended && longLine.empty()) {
            AssignBytes(piece.data(), length);
            return true;
        }
        longLine.append(piece.data(), static_cast<size_t>(length));
    }
    AssignResult(longLine);
    // True also for a last line that has no newline; false, with an empty string, only when
    // nothing could be read.
    return readAny;
}
