#pragma once

// Hexadecimal digits as the system writes them (upper case) and reads them (either case).

// The upper-case digit for the low four bits of value.
inline char UpperHexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

// 0..15 for a hexadecimal digit, -1 for any other byte.
inline int ParseHexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}
