#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// A number given as text (a count, a position, an option's value): its leading decimal number,
// read whole as every number of a script is (platform::ReadDecimal: "2E3" is 2000, never 2),
// cut toward zero and limited to the 32-bit range as the integer reading of a count or a
// position is; 0 when there is none.
int32_t DecimalNumber(const char* text);
inline int32_t DecimalNumber(const TextString& text) {
    return DecimalNumber(text.GetText());
}
