#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// A number given as text (a count, a position, an option's value): its leading decimal digits
// after blanks and a sign, as the C library's atol reads them, limited to the 32-bit range; 0
// when there are none.
int32_t DecimalNumber(const char* text);
inline int32_t DecimalNumber(const TextString& text) {
    return DecimalNumber(text.GetText());
}
