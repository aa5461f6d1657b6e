#pragma once

#include "foundation/TextString.h"

// The text form of a floating-point number, as the engine writes every number it turns into
// text: up to 12 decimals with trailing zeros removed, rounded at the fifteenth significant
// digit (123456.78, never 123456.779999999), and the exponent form ("1.e+035") beyond 30
// decimal places either way.
//
// decimals -1 chooses them automatically; 0 and more (at most 30 are used) fixes exactly that
// many. keepPoint writes "5." where the text would otherwise end without a point, and keeps a
// trailing point; without it a trailing point is removed. keepLeadingZero false writes 0.5 as
// ".5". The output holds at most outputSize - 2 characters, as a buffer of outputSize bytes
// would with its terminator and one byte of room for the point.
void FormatDoubleText(double value, TextString& output, int outputSize, int decimals,
                      bool keepPoint, bool keepLeadingZero = true);
