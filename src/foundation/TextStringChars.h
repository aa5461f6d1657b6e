#pragma once

#include "foundation/HexDigits.h"

// Byte classification shared by the text string's members. Only ASCII letters and digits are
// letters and digits, whatever the process locale.

inline bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool IsHexDigit(char c) {
    return ParseHexDigit(c) >= 0;
}

inline bool IsAsciiLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

inline bool CharsEqual(char a, char b, bool caseSensitive) {
    return a == b || (!caseSensitive && ToUpperAscii(a) == ToUpperAscii(b));
}

inline bool BytesEqual(const char* a, const char* b, int count, bool caseSensitive) {
    for (int i = 0; i < count; ++i) {
        if (!CharsEqual(a[i], b[i], caseSensitive)) {
            return false;
        }
    }
    return true;
}
