#pragma once

#include <cstdint>

#include "foundation/TextString.h"

class Action;
class ProgramEnvironment;

// The procedures of the built-in functions that compute with numbers, truth values and single
// characters, and of RANDOMSEED. Each is the whole Perform of its action: it pops its arguments
// (the last one first) and pushes one result text.
class BasicFunctions {
public:
    // The widest HEX result: wider widths count as this.
    static constexpr int32_t kMaxHexWidth = 1024;

    static void True(Action& action, ProgramEnvironment& environment);
    static void False(Action& action, ProgramEnvironment& environment);
    // EMPTY(name): the variable has no line or one empty line.
    static void Empty(Action& action, ProgramEnvironment& environment);
    static void Int(Action& action, ProgramEnvironment& environment);
    static void Frac(Action& action, ProgramEnvironment& environment);
    static void Abs(Action& action, ProgramEnvironment& environment);
    static void Mod(Action& action, ProgramEnvironment& environment);
    static void Chr(Action& action, ProgramEnvironment& environment);
    static void Asc(Action& action, ProgramEnvironment& environment);
    static void Hex(Action& action, ProgramEnvironment& environment);
    static void Dec(Action& action, ProgramEnvironment& environment);
    static void Rgb(Action& action, ProgramEnvironment& environment);
    static void Red(Action& action, ProgramEnvironment& environment);
    static void Green(Action& action, ProgramEnvironment& environment);
    static void Blue(Action& action, ProgramEnvironment& environment);
    static void Length(Action& action, ProgramEnvironment& environment);
    static void Hash(Action& action, ProgramEnvironment& environment);
    static void Random(Action& action, ProgramEnvironment& environment);
    static void Format(Action& action, ProgramEnvironment& environment);
    static void RandomSeed(Action& action, ProgramEnvironment& environment);

    // The remainder of a divided by b with the sign of a; 0 when b is 0. Never overflows.
    static int32_t Remainder(int32_t a, int32_t b);
    // The upper-case hexadecimal digits of the value's 32-bit pattern; a width above 0 pads
    // with zeros or keeps only the rightmost digits, so that exactly width digits remain.
    static void HexText(int32_t value, int32_t width, TextString& text);
    // The hexadecimal digits of the text read in order, other bytes skipped, wrapping at 32
    // bits.
    static int32_t HexValue(const TextString& text);
};
