#include "language/Action.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "language/ActionEnvironment.h"
#include "language/LanguageMessages.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"
#include "language/VariableSymbol.h"

using msg = LanguageMessages;

namespace {

// Thrown by a pop that has no value for its caller; Action::Execute turns it into a stop.
struct StackValueError {
    TextString message;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// White space as the C library's number conversion skips it.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t SkipDigits(std::string_view text, std::size_t position) {
    while (position < text.size() && IsDigit(text[position])) {
        ++position;
    }
    return position;
}

// The decimal exponent of the leading digit of a number written as digits with an optional
// point, times ten to the given exponent. Only its sign matters to the caller, so the exponent
// is kept far from the limits of the type.
int64_t LeadingDigitExponent(std::string_view mantissa, int64_t exponent) {
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t leading = mantissa.find_first_not_of("0.");
    if (leading == std::string_view::npos) {
        return 0;
    }
    const auto place = leading < point ? static_cast<int64_t>(point - leading - 1)
                                       : -static_cast<int64_t>(leading - point);
    return place + exponent;
}

// Reads a decimal exponent's digits, holding the value within a range that every caller can
// add to without overflow.
int64_t ReadExponent(std::string_view digits) {
    constexpr int64_t kLimit = 1'000'000'000;
    int64_t value = 0;
    for (char c : digits) {
        value = std::min(value * 10 + (c - '0'), kLimit);
    }
    return value;
}

// The longest leading decimal number of the text, read as the C library reads it in the "C"
// locale but without its hexadecimal, infinity and NaN forms, so that neither the locale nor
// such a form changes a script's numbers: white space, a sign, digits with at most one point,
// an exponent. A text without a digit there gives 0; beyond the range of a double the value is
// infinite, below it zero.
double ReadDecimal(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size() && IsWhiteSpace(text[position])) {
        ++position;
    }
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    const std::size_t start = position;
    position = SkipDigits(text, position);
    std::size_t digitCount = position - start;
    if (position < text.size() && text[position] == '.') {
        const std::size_t fraction = position + 1;
        position = SkipDigits(text, fraction);
        digitCount += position - fraction;
    }
    if (digitCount == 0) {
        return 0.0;
    }
    const std::string_view mantissa = text.substr(start, position - start);
    int64_t exponent = 0;
    if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
        std::size_t sign = position + 1;
        const bool negativeExponent = sign < text.size() && text[sign] == '-';
        if (sign < text.size() && (text[sign] == '+' || text[sign] == '-')) {
            ++sign;
        }
        const std::size_t end = SkipDigits(text, sign);
        if (end > sign) {
            exponent = ReadExponent(text.substr(sign, end - sign));
            exponent = negativeExponent ? -exponent : exponent;
            position = end;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + position, value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = LeadingDigitExponent(mantissa, exponent) > 0
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    return negative ? -value : value;
}

// Truncation toward zero that cannot overflow: values beyond the range give its nearest end,
// NaN gives 0.
int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

std::string_view ViewOf(const TextString& text) {
    return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
}

}  // namespace

Action::Action(const char* className) {
    SetName(className);
}

void Action::Execute(ProgramLanguageCode& runningProgram) {
    program = &runningProgram;
    ActionEnvironment* environment = runningProgram.GetLanguage().GetEnvironment();
    if (environment == nullptr) {
        StopProgramWithError(msg::Fill(msg::Get().noEnvironment, ViewOf(GetName())));
        return;
    }
    try {
        Perform(*environment);
    } catch (const StackValueError& error) {
        StopProgramWithError(error.message);
    }
}

std::unique_ptr<ProgramValue> Action::PopChecked() {
    std::unique_ptr<ProgramValue> value = program != nullptr ? program->PopValue() : nullptr;
    if (value == nullptr) {
        throw StackValueError{msg::Fill(msg::Get().missingStackValue, ViewOf(GetName()))};
    }
    return value;
}

ScriptVariable* Action::PopReference() {
    const std::unique_ptr<ProgramValue> value = PopChecked();
    ProgramValue* bound = value->GetType() == ProgramValue::kReference && value->GetSymbol()
                              ? value->GetSymbol()->GetVariable()
                              : nullptr;
    ScriptVariable* variable = bound != nullptr ? bound->AsVariable() : nullptr;
    if (variable == nullptr) {
        throw StackValueError{msg::Fill(msg::Get().notAVariable, ViewOf(GetName()))};
    }
    return variable;
}

void Action::PopText(TextString& text) {
    const std::unique_ptr<ProgramValue> value = PopChecked();
    switch (value->GetType()) {
        case ProgramValue::kNumber:
        case ProgramValue::kText:
            text = value->TakeText();
            break;
        case ProgramValue::kReference: {
            ProgramValue* variable =
                value->GetSymbol() != nullptr ? value->GetSymbol()->GetVariable() : nullptr;
            if (variable == nullptr) {
                throw StackValueError{msg::Fill(msg::Get().notAVariable, ViewOf(GetName()))};
            }
            text = variable->GetText();
            break;
        }
        case ProgramValue::kEmpty:
            text.Clear();
            break;
        default:
            break;
    }
}

int32_t Action::PopNumber() {
    TextString text;
    PopText(text);
    text.RemoveChar(' ');
    return TruncateToInt32(ReadDecimal(ViewOf(text)));
}

double Action::PopDouble() {
    TextString text;
    PopText(text);
    return ReadDecimal(ViewOf(text));
}

double Action::ReadReal(std::string_view text) {
    return ReadDecimal(text);
}

bool Action::PopBool() {
    TextString text;
    PopText(text);
    text.Trim();
    text.MakeUpper();
    return !(text.IsEmpty() || text == "FALSE" || text == "0");
}

int32_t Action::ExtractLevelNumberFromStack() {
    const std::unique_ptr<ProgramValue> value = PopChecked();
    if (value->GetType() != ProgramValue::kNumber) {
        return 0;
    }
    return TruncateToInt32(ReadDecimal(ViewOf(value->GetText())));
}

void Action::PushText(const char* text) {
    program->PushValue(std::make_unique<ProgramValue>(TextString(text), ProgramValue::kText));
}

void Action::PushText(TextString&& text) {
    program->PushValue(std::make_unique<ProgramValue>(std::move(text), ProgramValue::kText));
}

void Action::PushInteger(int32_t value) {
    TextString text;
    text.AppendNumber(value);
    program->PushValue(std::make_unique<ProgramValue>(std::move(text), ProgramValue::kText));
}

void Action::PushPaddedInteger(int32_t value, int32_t width) {
    TextString digits;
    digits.AppendNumber(value);
    const bool negative = value < 0;
    const int32_t fieldWidth = std::clamp(width, 0, kMaxPaddedWidth);
    const int32_t zeros = std::max(fieldWidth - digits.GetLength(), 0);
    TextString text;
    text.SetLength(digits.GetLength() + zeros, false);
    char* out = text.GetBuffer();
    if (negative) {
        *out++ = '-';
    }
    out = std::fill_n(out, zeros, '0');
    const int32_t sign = negative ? 1 : 0;
    std::copy_n(digits.GetText() + sign, digits.GetLength() - sign, out);
    program->PushValue(std::make_unique<ProgramValue>(std::move(text), ProgramValue::kText));
}

void Action::PushDouble(double value) {
    TextString text;
    text.AssignDouble(value, -1, false, true);
    program->PushValue(std::make_unique<ProgramValue>(std::move(text), ProgramValue::kText));
}

void Action::PushBool(bool value) {
    PushText(value ? "TRUE" : "FALSE");
}

void Action::PushLevelNumberOnStack(int32_t levelNumber) {
    TextString text;
    text.AppendNumber(levelNumber);
    program->PushValue(std::make_unique<ProgramValue>(std::move(text), ProgramValue::kNumber));
}

void Action::StopProgramOk() {
    if (program != nullptr) {
        program->StopProgram(0, "OK");
    }
}

void Action::StopProgramWithError(const char* message) {
    if (program != nullptr) {
        program->StopProgram(1, message);
    }
}
