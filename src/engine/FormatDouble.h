#pragma once

#include "foundation/TextString.h"

// The text that a computed number becomes: rounded to 12 decimals and at the 15th significant
// digit, without trailing zeros or point ("0.25", "-3", "0.333333333333"); the exponent form
// from a magnitude of 1e30 on.
void FormatDouble(double value, TextString& text);
