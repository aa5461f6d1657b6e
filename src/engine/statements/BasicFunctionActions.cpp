// The built-in functions that compute with numbers, truth values and single characters, and the
// RANDOMSEED statement. Each function pops its arguments, the last one first, and pushes one
// result text.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "datastores/KeyHash.h"
#include "engine/EngineApp.h"
#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "engine/TextSize.h"
#include "foundation/HexDigits.h"
#include "foundation/TextString.h"
#include "language/Actions.h"

namespace {

constexpr int32_t kColourMax = 255;
// The widest HEX result; a wider width is refused.
constexpr int32_t kMaxHexWidth = 1024;
// Below this magnitude every whole number is a double of its own; from it on a double may stand
// for a neighbour too (9007199254740993 is read as 9007199254740992).
constexpr double kTwoTo53 = 9007199254740992.0;
// The hexadecimal digits of a 64-bit pattern.
constexpr int32_t kPatternDigits = 16;

// The byte of a colour value at the shift; 0 for a negative value.
int32_t ColourPart(int32_t colour, int shift) {
    return colour < 0 ? 0 : (colour >> shift) & kColourMax;
}

// The upper-case hexadecimal digits of a bit pattern. A width above 0 pads with zeros or keeps
// only the rightmost digits, so that exactly width digits remain.
void HexText(uint64_t pattern, int32_t width, TextString& text) {
    char digits[kPatternDigits];
    int count = 0;
    do {
        digits[kPatternDigits - 1 - count++] = UpperHexDigit(static_cast<uint32_t>(pattern & 0xF));
        pattern >>= 4;
    } while (pattern != 0);
    const int32_t fieldWidth = width;
    text.Clear();
    if (fieldWidth > count) {
        text.SetLength(fieldWidth - count, false);
        std::fill_n(text.GetBuffer(), fieldWidth - count, '0');
    } else if (fieldWidth > 0) {
        count = fieldWidth;
    }
    text.AppendBytes(digits + kPatternDigits - count, count);
}

// The bit pattern HEX writes for a whole number: its own digits for 0 and up; a negative
// number's two's complement in 32 bits, or in 64 where 32 do not hold it.
uint64_t HexPattern(int64_t value) {
    if (value >= std::numeric_limits<int32_t>::min() && value < 0) {
        return static_cast<uint32_t>(static_cast<int32_t>(value));
    }
    return static_cast<uint64_t>(value);
}

// The hexadecimal digits of the text read in order, other bytes skipped: up to 8 significant
// digits are a 32-bit two's complement (FFFFFFFF is -1, as HEX writes -1), up to 16 a 64-bit one
// (100000000 is 4294967296, as HEX writes it). False for a value no number holds exactly.
bool HexValue(const TextString& text, double& value) {
    uint64_t pattern = 0;
    int32_t significant = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const int digit = ParseHexDigit(text.GetAt(i));
        if (digit < 0 || (significant == 0 && digit == 0)) {
            continue;
        }
        if (++significant > kPatternDigits) {
            return false;
        }
        pattern = pattern * 16 + static_cast<uint64_t>(digit);
    }
    const int64_t whole = significant <= kPatternDigits / 2
                              ? static_cast<int32_t>(static_cast<uint32_t>(pattern))
                              : static_cast<int64_t>(pattern);
    value = static_cast<double>(whole);
    // Beyond 2^53 not every whole number is a double: the value must come back as read
    // (-2^63 does, 2^63 is beyond 64 bits).
    constexpr double kTwoTo63 = 9223372036854775808.0;
    return value >= -kTwoTo63 && value < kTwoTo63 && static_cast<int64_t>(value) == whole;
}

}  // namespace

void TrueAction::Perform(ActionEnvironment& /*environment*/) {
    PushBool(true);
}

void FalseAction::Perform(ActionEnvironment& /*environment*/) {
    PushBool(false);
}

void ConsolemodeAction::Perform(ActionEnvironment& environment) {
    PushBool(!ProgramEnvironment::Of(environment).GetApplication().IsWindowsMode());
}

void IsntserviceAction::Perform(ActionEnvironment& environment) {
    PushBool(ProgramEnvironment::Of(environment).GetApplication().IsBackground());
}

void EmptyAction::Perform(ActionEnvironment& /*environment*/) {
    PushBool(PopReference()->IsEmptyValue());
}

// Every whole number a double holds comes back as it is, also beyond the 32-bit range.
void IntAction::Perform(ActionEnvironment& /*environment*/) {
    PushDouble(PopWholeNumber());
}

void FracAction::Perform(ActionEnvironment& /*environment*/) {
    double whole = 0.0;
    // Adding +0 writes the -0 of a negative whole number as 0.
    PushDouble(std::modf(PopDouble(), &whole) + 0.0);
}

void AbsAction::Perform(ActionEnvironment& /*environment*/) {
    PushDouble(std::fabs(PopDouble()));
}

// The remainder takes the sign of the dividend. Both operands are read whole, beyond the 32-bit
// range too, so a millisecond time or a database id keeps its true remainder.
void ModAction::Perform(ActionEnvironment& /*environment*/) {
    const double divisor = PopWholeNumber();
    const double dividend = PopWholeNumber();
    PerformOnNumbers(*this, dividend, divisor);
}

// The executor hands over kept numbers, which are whole; the truncation keeps the integer
// reading for any other caller.
void ModAction::PerformOnNumbers(Action& action, double left, double right) {
    const double divisor = std::trunc(right);
    const double dividend = std::trunc(left);
    if (divisor == 0) {
        action.PushInteger(0);
        return;
    }
    // 64-bit integers as the common case (the bound keeps -2^63 % -1, which traps, out); fmod,
    // exact for every pair of doubles, beyond them.
    constexpr double kWithin = 9.2e18;
    if (std::fabs(dividend) < kWithin && std::fabs(divisor) < kWithin) {
        action.PushDouble(
            static_cast<double>(static_cast<int64_t>(dividend) % static_cast<int64_t>(divisor)));
        return;
    }
    action.PushDouble(std::fmod(dividend, divisor));
}

void ChrAction::Perform(ActionEnvironment& /*environment*/) {
    const auto code = static_cast<char>(PopNumber() & 0xFF);
    // Written into the pushed value's own storage.
    const char text[] = {code == 0 ? ' ' : code, '\0'};
    PushText(text);
}

void AscAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    PushInteger(text.IsEmpty() ? 0 : static_cast<unsigned char>(text.GetAt(0)));
}

// The value is read whole: a number beyond 32 bits keeps its own digits, and one from 2^53 on,
// where a number may stand for a neighbour (as DEC refuses to give one), stops the program
// rather than giving another number's digits; so does a width beyond the widest result.
void HexAction::Perform(ActionEnvironment& /*environment*/) {
    int32_t width = 0;
    if (!TextSizeWithin(*this, PopWholeNumber(), kMaxHexWidth, "HEX width", width)) {
        return;
    }
    const double value = PopWholeNumber();
    if (!(std::fabs(value) < kTwoTo53)) {
        TextString number;
        number.AssignDouble(value, -1, false, true);
        TextString message("HEX cannot write ");
        message.Append(number);
        message.Append(": a number from 2^53 on does not hold its value exactly");
        StopProgramWithError(message.GetText());
        return;
    }
    TextString text;
    HexText(HexPattern(static_cast<int64_t>(value)), width, text);
    PushText(std::move(text));
}

// A value no number holds exactly stops the program rather than giving another number.
void DecAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    double value = 0;
    if (!HexValue(text, value)) {
        TextString message("DEC cannot read ");
        message.Append(text);
        message.Append(": a number does not hold its value exactly");
        StopProgramWithError(message.GetText());
        return;
    }
    PushDouble(value);
}

void RgbAction::Perform(ActionEnvironment& /*environment*/) {
    const int32_t blue = std::clamp(PopNumber(), 0, kColourMax);
    const int32_t green = std::clamp(PopNumber(), 0, kColourMax);
    const int32_t red = std::clamp(PopNumber(), 0, kColourMax);
    PushInteger(red * 65536 + green * 256 + blue);
}

void RedAction::Perform(ActionEnvironment& /*environment*/) {
    PushInteger(ColourPart(PopNumber(), 16));
}

void GreenAction::Perform(ActionEnvironment& /*environment*/) {
    PushInteger(ColourPart(PopNumber(), 8));
}

void BlueAction::Perform(ActionEnvironment& /*environment*/) {
    PushInteger(ColourPart(PopNumber(), 0));
}

void LengthAction::Perform(ActionEnvironment& /*environment*/) {
    PushInteger(PopTextInPlace().GetLength());
}

void HashAction::Perform(ActionEnvironment& /*environment*/) {
    const int32_t size = std::max(PopNumber(), 1);
    TextString text;
    PopText(text);
    KeyHash hash;
    hash.Start(static_cast<uint32_t>(size));
    hash.Add(text.GetText(), text.GetLength());
    PushInteger(static_cast<int32_t>(hash.GetBucket()));
}

void RandomAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    PushInteger(static_cast<int32_t>(core.NextRandomNumber(PopNumber())));
}

void FormatAction::Perform(ActionEnvironment& /*environment*/) {
    TextString picture;
    PopText(picture);
    const double value = PopDouble();
    TextString text;
    ProgramEnvironment::FormatNumberText(value, picture.GetText(), text);
    PushText(std::move(text));
}

void RandomseedAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    core.SetRandomSeed(static_cast<uint32_t>(PopNumber()));
}
