#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// A number given as text to a file statement's option: its leading decimal digits (after
// blanks and a sign), limited to the 32-bit range; 0 when there are none.
int32_t DecimalNumber(const TextString& text);
