#pragma once

#include <cstdint>

// The named character references that documents read and write in HTML, searched in row
// order. Characters are code points; the code 133 of the table is the horizontal ellipsis,
// which that code stands for in the Windows code page and in browsers.
class HtmlEntityTable {
public:
    static constexpr int32_t kRowCount = 102;
    static constexpr int32_t kNone = -1;

    static const char* Name(int32_t row);
    static char32_t Character(int32_t row);
    // The first row whose name equals the given bytes exactly (case counts); kNone when none.
    static int32_t FindName(const char* name, int32_t length);
    // The first row of the character; kNone when the table has none.
    static int32_t FindCharacter(char32_t character);
};
