#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// The growable text of the whole system: a byte buffer with an explicit length, so it carries
// binary data (zero bytes included) as well as ordinary text. Held by value; copies are deep.
//
// Storage rule: the buffer is a multiple of 48 bytes above the length. Assigning a text and
// shortening one resize it to the next multiple of 48 above the new length; lengthening a
// text keeps the buffer while the new length fits and otherwise grows it by at least half, so
// that appending piece by piece stays linear. A string that never had a length holds no
// buffer and reads as "". When a buffer is held, the byte at position length is 0.
//
// Text is UTF-8 bytes; all positions and counts are bytes. Letter, digit and case tests are
// those of the "C" locale (ASCII only), so results never depend on the process locale.
class TextString {
public:
    // Token kinds returned by GetToken and TakeToken.
    static constexpr int kWordToken = 0;
    static constexpr int kQuotedToken = 1;
    static constexpr int kUnterminatedToken = 2;
    static constexpr int kSingleCharToken = 3;
    static constexpr int kNoToken = 4;

    // ---- Storage and construction ----

    TextString() = default;
    TextString(const char* text);  // null gives the empty string
    TextString(const TextString& other);
    TextString(TextString&& other) noexcept;
    ~TextString() = default;

    // The only operation that allocates. With keep, the first min(old, new) bytes stay and
    // added bytes are blanks; without keep, the bytes before the terminator are undefined and
    // the caller fills them at once (see GetBuffer). Throws std::length_error beyond
    // kMaxLength.
    void SetLength(int newLength, bool keep);
    void Clear();  // length 0, keeping (or reallocating to) a 48-byte buffer

    int GetLength() const { return length; }
    int GetCapacity() const { return capacity; }
    bool IsEmpty() const { return length == 0 || !text; }
    bool IsNotEmpty() const { return !IsEmpty(); }
    bool IsBlank() const;  // only blanks and tabs (or nothing)

    const char* GetText() const { return text ? text.get() : kEmptyText; }
    // The bytes of the text, embedded zero bytes included.
    std::string_view GetView() const { return {GetText(), static_cast<size_t>(length)}; }
    operator const char*() const { return GetText(); }
    // text + position, unchecked; the caller keeps the position inside 0..length.
    const char* GetPointerAt(int position) const;
    // The writable buffer (null while none is held), for callers that fill the bytes after
    // SetLength (n, false). Writes must stay inside 0..length-1.
    char* GetBuffer() { return text.get(); }
    char GetAt(int position) const;  // 0 outside the text
    char GetLastChar() const;        // 0 for an empty text
    void SetAt(int position, char c);

    // ---- Assignment ----

    void Assign(const char* text);  // null gives the empty text
    TextString& operator=(const char* text);
    void AssignBytes(const void* bytes, int count);
    void Copy(const TextString& other);  // binary-safe
    TextString& operator=(const TextString& other);
    TextString& operator=(TextString&& other) noexcept;
    void MoveTo(TextString& target);  // target takes a copy, this string is cleared
    // Moves the first n bytes of source into this string; true when this string is not empty.
    bool CutLeftFrom(int n, TextString& source);
    // UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
    void AssignWide(const char16_t* text);
    TextString& operator=(const char16_t* text);
    // The decimal text of a number. Common use: AssignDouble (v, -1, false, true) gives
    // "12.5", "3", "0.25", "-0.001"; magnitudes beyond 1e30 take the form "1.e+031".
    void AssignDouble(double value, int decimals, bool forcePoint, bool keepLeadingZero);

    // ---- Appending and inserting ----

    void Append(const char* text);  // null or "" appends nothing
    void Append(const TextString& other);
    void AppendBytes(const void* bytes, int count);
    void AppendChar(char c);
    void PrependBytes(const void* bytes, int count);
    void Prepend(const TextString& other);
    void Prepend(const char* text);
    void PadLeft(int count);
    void AppendNumber(int32_t value);
    void AppendUnsigned(uint32_t value);
    void AppendInt64(int64_t value);
    void AppendUInt64(uint64_t value);
    // Appends value formatted by a picture of "+", "0", "9" and "." positions: "+0009.90"
    // gives the form "%+08.2f" ("+0003.14" for 3.14159).
    void AppendFormatted(double value, const char* picture);

    // ---- Comparison and search ----

    // Compares the zero-terminated views; two empty texts are equal and null equals "".
    bool IsEqual(const char* text, bool caseSensitive = true) const;
    bool operator==(const char* newText) const { return IsEqual(newText, true); }
    int Find(char c) const;
    int ReverseFind(char c) const;
    // Last index before limit holding c (-1 when none); the length when limit >= length.
    int ReverseFindChar(int limit, char c) const;
    // Offset of text at or after start, counted from start; -1 when absent, null or "".
    int Find(const char* text, int start, bool caseSensitive) const;
    bool ContainsChar(char c) const;
    bool ConsistsOf(const char* set) const;
    int CountOccurrences(const char* text, bool caseSensitive) const;
    int CountLeading(const char* text) const;
    int CommonPrefixLength(const char* text) const;

    // ---- Deleting and shortening ----

    void Delete(int position, int count);
    void DeleteLeft(int count) { Delete(0, count); }
    void DeleteRight(int count);
    void RemoveChar(char c);
    void RemoveChars(const char* set);
    // Takes the first run of decimal digits and deletes the text up to its end.
    int TakeNumber();
    void GetMid(int offset, int count, TextString& out) const;  // exactly count bytes
    void GetFrom(int offset, TextString& out) const;

    // ---- Trimming, alignment and case ----

    void TrimLeft();
    void TrimRight();
    void Trim();
    void AlignLeft(int width);
    void AlignRight(int width);
    void Center(int width);
    void Reverse();
    // Converts the case (unless keepCase), then maps every byte found in from to the byte at
    // the same place in to.
    void ConvertCase(bool upper, bool keepCase, const char* from, const char* to);
    void MakeUpper(const char* from = nullptr, const char* to = nullptr);
    void MakeLower(const char* from = nullptr, const char* to = nullptr);
    void Translate(const char* from, const char* to);
    void ReplaceControlChars(char replacement);
    // Bytes 0x80 and above count as printable: they are parts of UTF-8 characters.
    void ReplaceNonPrintable(char replacement);

    // ---- Numbers and hexadecimal ----

    bool IsNumeric(bool allowBlanks, bool allowSign, bool allowDecimals, bool allowExponent) const;
    int32_t ParseHex() const;
    void HexEncode();
    void HexDecode();

    // ---- Conversions ----

    // UTF-8 to UTF-16 up to the first zero byte; bytes that are not valid UTF-8 are read as
    // Windows-1252.
    std::u16string ToBstr() const;

    // ---- Parsing and matching ----

    // Token n (1 = first) of the text; see the kind constants above. The positions, when
    // given, receive the token's first byte and the byte after it.
    int GetToken(TextString& out, int n, char separator, int* endPosition, int* startPosition,
                 bool controlSeparators, const char* extraSeparators, const char* wordChars) const;
    // GetToken for token 1, then deletes the consumed bytes.
    int TakeToken(TextString& out, char separator, bool controlSeparators,
                  const char* extraSeparators, const char* wordChars);
    // Takes the next word; returns the number of bytes consumed.
    int TakeWord(TextString& out, bool blankOnly, const char* extraWordChars);
    // The word TakeWord would take from the bytes at start on, leaving the text as it is;
    // returns the position after it, or start when only blanks follow.
    int ReadWord(int start, TextString& out, bool blankOnly, const char* extraWordChars) const;
    void RemoveQuotes(bool unescape, char quote = '"');
    void Quote(bool onlyIfNeeded, bool escape, char quote = '"');
    // decode: \n, \r and \t become control characters; otherwise the reverse.
    void Unescape(bool decode);
    // "*" any run, "?" one character; matches with backtracking.
    bool MatchWildcard(const char* pattern, bool caseSensitive) const;
    // 1-based number of the first matching pattern of the list, 0 for none.
    int MatchWildcardList(const char* patternList, char separator, bool caseSensitive) const;
    bool Extract(TextString& out, const char* pattern, char skipWildcard, char captureWildcard,
                 bool caseSensitive) const;
    int Replace(const char* find, const char* replacement, bool caseSensitive);
    void FoldParentDirectories();
    int ExpandTabs(int tabWidth);
    void KeepChars(bool upperCase, const char* replacement, const char* allowed);
    void Mask(char mask, bool all);
    void Cut(int first, int second);
    void Overlay(const char* source, char placeholder);
    void Overwrite(int position, int count, const char* source);
    bool ExtractBetween(const char* startMarker, const char* endMarker, TextString& out);
    // Reads one line; LF ends it, CR is dropped. False at the end of the file with nothing
    // read. A line of more than maxLength bytes throws std::length_error once that many are
    // read.
    bool ReadLine(std::FILE* stream, int maxLength = kMaxLength);

    // Longest text a string can hold.
    static constexpr int kMaxLength = INT32_MAX - 48;

private:
    static constexpr char kEmptyText[] = "";

    // SetLength without the blank fill; preserve keeps the leading bytes.
    void Resize(int newLength, bool preserve);
    // SetLength with keep but without blank-filling added bytes (the caller writes them).
    void ResizeKeeping(int newLength) { Resize(newLength, true); }
    // Length after adding count bytes; throws std::length_error on overflow.
    int GrownLength(int64_t count) const;
    bool HoldsPointer(const void* p) const;
    void AppendRepeated(char c, int count);
    // Takes a rebuilt text; an empty one clears the string (keeping a buffer).
    void AssignResult(std::string_view text);
    char* Data() { return text.get(); }
    const char* Data() const { return text.get(); }

    std::unique_ptr<char[]> text;
    int32_t length = 0;
    int32_t capacity = 0;
};

// 0-9 for "0"-"9", 10-15 for "A"-"F" and "a"-"f", 0 for any other byte.
int HexDigitValue(unsigned char c);

// Letters, digits, the underscore, bytes listed in extra, and every byte from 0x80 (parts of
// UTF-8 letters, among them the national letters of Latin-1).
bool IsWordChar(unsigned char c, const char* extra);
