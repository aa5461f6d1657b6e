#pragma once

#include <cstdint>

// The named character references of XML text, searched from the first entry to the last: the
// five markup characters and one name for each Latin-1 code from 160 to 255 (205 and 237 have
// none, 208 has two). Characters are code points.
class XmlEntityTable {
public:
    static constexpr int32_t kEntryCount = 100;
    static constexpr int32_t kNone = -1;

    static const char* Name(int32_t entry);
    static char32_t Character(int32_t entry);
    // The first entry whose name equals the given bytes exactly; kNone when none.
    static int32_t FindName(const char* name, int32_t length);
};
