/*
 * Numbers, truth values, characters and colours are computed here as procedures that talk to a
 * script only through the action's values. A procedure pops its arguments last first, computes,
 * and pushes one result; RandomSeed pushes nothing and only hands a seed to the environment.
 * Remainder, HexText and HexValue do the arithmetic for Mod, Hex and Dec without an action, so
 * other code can call them too. The order of the pops is part of the calling convention and must
 * not change.
 */
#include "engine/BasicFunctions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "datastores/KeyHash.h"
#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "foundation/HexDigits.h"
#include "language/Action.h"

namespace {

constexpr int32_t kColourMax = 255;

// The byte of a colour value at the shift; 0 for a negative value.
int32_t ColourPart(int32_t colour, int shift) {
    // The mask drops the parts above the wanted byte: 66051 is 1 * 65536 + 2 * 256 + 3, and
    // shifted by 8 it leaves 258, of which the mask keeps 2.
    return colour < 0 ? 0 : (colour >> shift) & kColourMax;
}

// Writes -0 as 0.
double WithoutNegativeZero(double value) {
    // In the default rounding mode -0.0 + 0.0 is +0.0 and other values stay as they are. Compiler
    // options that ignore signed zeros could remove the addition.
    return value + 0.0;
}

}  // namespace

int32_t BasicFunctions::Remainder(int32_t a, int32_t b) {
    if (b == 0) {
        return 0;
    }
    // Widened because INT32_MIN % -1 overflows in 32 bits. The sign follows the dividend: -7 and 3
    // give -1.
    return static_cast<int32_t>(static_cast<int64_t>(a) % b);
}

void BasicFunctions::HexText(int32_t value, int32_t width, TextString& text) {
    constexpr int kDigits = 8;
    char digits[kDigits];
    // Unsigned, so that the shift brings in zeros and the loop ends for negative values; -1 gives
    // eight times F.
    auto pattern = static_cast<uint32_t>(value);
    int count = 0;
    // The buffer fills from its right end, lowest digit first. The body runs at least once, so 0
    // gives one digit.
    do {
        digits[kDigits - 1 - count++] = UpperHexDigit(pattern);
        pattern >>= 4;
    } while (pattern != 0);
    const int32_t fieldWidth = std::min(width, kMaxHexWidth);
    text.Clear();
    // For 255 the digits are FF: width 4 puts two zeros before them, width 1 lowers count to 1 and
    // keeps the last F, and a width of 0 or less leaves both digits alone.
    if (fieldWidth > count) {
        text.SetLength(fieldWidth - count, false);
        std::fill_n(text.GetBuffer(), fieldWidth - count, '0');
    } else if (fieldWidth > 0) {
        count = fieldWidth;
    }
    text.AppendBytes(digits + kDigits - count, count);
}

int32_t BasicFunctions::HexValue(const TextString& text) {
    uint32_t value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const int digit = ParseHexDigit(text.GetAt(i));
        if (digit >= 0) {
            // Unsigned arithmetic wraps without undefined behaviour, so FFFFFFFF comes back as -1.
            value = value * 16 + static_cast<uint32_t>(digit);
        }
    }
    return static_cast<int32_t>(value);
}

void BasicFunctions::True(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushBool(true);
}

void BasicFunctions::False(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushBool(false);
}

void BasicFunctions::Empty(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushBool(action.PopReference()->IsEmptyValue());
}

void BasicFunctions::Int(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushInteger(action.PopNumber());
}

void BasicFunctions::Frac(Action& action, ProgramEnvironment& /*environment*/) {
    double whole = 0.0;
    // modf keeps the sign, so -2.5 gives -0.5, while -3 gives -0, which must not reach the script.
    action.PushDouble(WithoutNegativeZero(std::modf(action.PopDouble(), &whole)));
}

void BasicFunctions::Abs(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushDouble(std::fabs(action.PopDouble()));
}

void BasicFunctions::Mod(Action& action, ProgramEnvironment& /*environment*/) {
    const int32_t divisor = action.PopNumber();
    const int32_t dividend = action.PopNumber();
    action.PushInteger(Remainder(dividend, divisor));
}

void BasicFunctions::Chr(Action& action, ProgramEnvironment& /*environment*/) {
    // Only the low byte counts: 321 gives A (65), and 256 gives byte 0, which becomes a blank.
    const auto code = static_cast<char>(action.PopNumber() & 0xFF);
    TextString text;
    text.AppendChar(code == 0 ? ' ' : code);
    action.PushText(std::move(text));
}

void BasicFunctions::Asc(Action& action, ProgramEnvironment& /*environment*/) {
    TextString text;
    action.PopText(text);
    // Without the unsigned cast, bytes above 127 could come out negative.
    action.PushInteger(text.IsEmpty() ? 0 : static_cast<unsigned char>(text.GetAt(0)));
}

void BasicFunctions::Hex(Action& action, ProgramEnvironment& /*environment*/) {
    const int32_t width = action.PopNumber();
    const int32_t value = action.PopNumber();
    TextString text;
    HexText(value, width, text);
    action.PushText(std::move(text));
}

void BasicFunctions::Dec(Action& action, ProgramEnvironment& /*environment*/) {
    TextString text;
    action.PopText(text);
    action.PushInteger(HexValue(text));
}

void BasicFunctions::Rgb(Action& action, ProgramEnvironment& /*environment*/) {
    // Separate statements fix the order of the pops; inside one expression it would be
    // unspecified. Clamping keeps a part from spilling into its neighbour and the sum within 0 to
    // 16777215.
    const int32_t blue = std::clamp(action.PopNumber(), 0, kColourMax);
    const int32_t green = std::clamp(action.PopNumber(), 0, kColourMax);
    const int32_t red = std::clamp(action.PopNumber(), 0, kColourMax);
    action.PushInteger(red * 65536 + green * 256 + blue);
}

void BasicFunctions::Red(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushInteger(ColourPart(action.PopNumber(), 16));
}

void BasicFunctions::Green(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushInteger(ColourPart(action.PopNumber(), 8));
}

void BasicFunctions::Blue(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushInteger(ColourPart(action.PopNumber(), 0));
}

void BasicFunctions::Length(Action& action, ProgramEnvironment& /*environment*/) {
    TextString text;
    action.PopText(text);
    action.PushInteger(text.GetLength());
}

void BasicFunctions::Hash(Action& action, ProgramEnvironment& /*environment*/) {
    // Raised to 1 before the unsigned cast, which would turn a negative size into a huge one.
    const int32_t size = std::max(action.PopNumber(), 1);
    TextString text;
    action.PopText(text);
    KeyHash hash;
    hash.Start(static_cast<uint32_t>(size));
    hash.Add(text.GetText(), text.GetLength());
    action.PushInteger(static_cast<int32_t>(hash.GetBucket()));
}

void BasicFunctions::Random(Action& action, ProgramEnvironment& environment) {
    action.PushInteger(static_cast<int32_t>(environment.NextRandomNumber(action.PopNumber())));
}

void BasicFunctions::Format(Action& action, ProgramEnvironment& /*environment*/) {
    TextString picture;
    action.PopText(picture);
    const double value = action.PopDouble();
    TextString text;
    ProgramEnvironment::FormatNumberText(value, picture.GetText(), text);
    action.PushText(std::move(text));
}

void BasicFunctions::RandomSeed(Action& action, ProgramEnvironment& environment) {
    environment.SetRandomSeed(static_cast<uint32_t>(action.PopNumber()));
}
