#include "language/Action.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "foundation/TextStringChars.h"
#include "language/ActionEnvironment.h"
#include "language/LanguageMessages.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"
#include "language/ScriptVariable.h"
#include "language/VariableSymbol.h"

using msg = LanguageMessages;

namespace {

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
    // Up to 15 digits without a point or exponent are a whole number that a double holds
    // exactly, the most common number of a script.
    constexpr std::size_t kExactDigits = 15;
    if (digitCount > 0 && digitCount <= kExactDigits &&
        (position == text.size() ||
         (text[position] != '.' && text[position] != 'e' && text[position] != 'E'))) {
        int64_t whole = 0;
        for (std::size_t i = start; i < position; ++i) {
            whole = whole * 10 + (text[i] - '0');
        }
        const auto value = static_cast<double>(whole);
        return negative ? -value : value;
    }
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

}  // namespace

const TextString Action::kTrueText("TRUE");
const TextString Action::kFalseText("FALSE");

Action::Action(const char* className, Role role, NumberOperation numberOperation)
    : numberOperation(numberOperation) {
    SetName(className);
    SetRole(role);
}

void Action::Execute(ProgramLanguageCode& runningProgram) {
    program = &runningProgram;
    stack = &runningProgram.GetValueStack();
    ActionEnvironment* environment = runningProgram.GetEnvironment();
    if (environment == nullptr) [[unlikely]] {
        StopWithoutEnvironment();
        return;
    }
    Run(runningProgram, runningProgram.GetValueStack(), *environment);
}

void Action::StopWithoutEnvironment() {
    StopProgramWithError(msg::Fill(msg::Get().noEnvironment, GetName().GetView()));
}

void Action::StopForLackOfMemory() {
    StopProgramWithError(msg::Fill(msg::Get().outOfMemory, GetName().GetView()));
}

void Action::ThrowMissingValue() const {
    throw StackValueError{msg::Fill(msg::Get().missingStackValue, GetName().GetView())};
}

void Action::ThrowNotAVariable() const {
    throw StackValueError{msg::Fill(msg::Get().notAVariable, GetName().GetView())};
}

int32_t Action::ExtractLevelNumberFromStack() {
    if (const int32_t carried = program != nullptr ? program->GetCarriedLevel(*this) : 0;
        carried != 0) {
        return carried;
    }
    ProgramValue& value = PopChecked();
    if (value.GetType() != ProgramValue::kNumber) {
        return 0;
    }
    return Truncated(value.HasNumber() ? value.GetNumber() : ReadWithoutBlanksOf(value));
}

const TextString& Action::PoppedText(ProgramValue& value) {
    static const TextString kNoText;
    switch (value.GetType()) {
        case ProgramValue::kNumber:
        case ProgramValue::kText:
            return value.Text();
        case ProgramValue::kReference: {
            ProgramValue* variable =
                value.GetSymbol() != nullptr ? value.GetSymbol()->GetVariable() : nullptr;
            if (variable == nullptr) {
                ThrowNotAVariable();
            }
            return variable->GetText();
        }
        default:
            return kNoText;
    }
}

void Action::PopText(TextString& text) {
    ProgramValue& value = PopChecked();
    switch (value.GetType()) {
        case ProgramValue::kNumber:
        case ProgramValue::kText:
            value.GiveTextTo(text);
            break;
        case ProgramValue::kReference:
            text = PoppedText(value);
            break;
        case ProgramValue::kEmpty:
            text.Clear();
            break;
        default:
            break;
    }
}

const TextString& Action::PopTextInPlace() {
    return PoppedText(PopChecked());
}

TextString& Action::TopAsText() {
    ProgramValue* top = stack != nullptr ? stack->Peek(0) : nullptr;
    if (top == nullptr) {
        ThrowMissingValue();
    }
    if (top->GetType() == ProgramValue::kReference) {
        top->OwnText() = PoppedText(*top);
    } else if (top->GetType() != ProgramValue::kNumber && top->GetType() != ProgramValue::kText) {
        top->OwnText().Clear();
    }
    top->SetType(ProgramValue::kText);
    top->SetSymbol(nullptr);
    top->ForgetNumber();
    return top->OwnText();
}

double Action::ReadWithoutBlanksOf(ProgramValue& value) {
    const TextString& text = PoppedText(value);
    if (text.Find(' ') < 0) {
        return ReadDecimal(text.GetView());
    }
    TextString withoutBlanks(text);
    withoutBlanks.RemoveChar(' ');
    return ReadDecimal(withoutBlanks.GetView());
}

double Action::ReadRealOf(ProgramValue& value) {
    return ReadDecimal(PoppedText(value).GetView());
}

double Action::ReadReal(std::string_view text) {
    return ReadDecimal(text);
}

bool Action::ReadTruthOf(ProgramValue& value) {
    std::string_view text = PoppedText(value).GetView();
    while (!text.empty() && IsBlankOrTab(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankOrTab(text.back())) {
        text.remove_suffix(1);
    }
    constexpr std::string_view kFalse = "FALSE";
    return !(text.empty() || text == "0" ||
             (text.size() == kFalse.size() &&
              BytesEqual(text.data(), kFalse.data(), static_cast<int>(kFalse.size()), false)));
}

void Action::PushText(const char* text) {
    stack->PushPlain(ProgramValue::kText).OwnText() = text;
}

void Action::PushText(TextString&& text) {
    stack->PushPlain(ProgramValue::kText).OwnText() = std::move(text);
}

void Action::PushPaddedInteger(int32_t value, int32_t width) {
    TextString digits;
    digits.AppendNumber(value);
    const bool negative = value < 0;
    const int32_t fieldWidth = std::clamp(width, 0, kMaxPaddedWidth);
    const int32_t zeros = std::max(fieldWidth - digits.GetLength(), 0);
    TextString& text = stack->PushPlain(ProgramValue::kText).OwnText();
    text.SetLength(digits.GetLength() + zeros, false);
    char* out = text.GetBuffer();
    if (negative) {
        *out++ = '-';
    }
    out = std::fill_n(out, zeros, '0');
    const int32_t sign = negative ? 1 : 0;
    std::copy_n(digits.GetText() + sign, digits.GetLength() - sign, out);
}

void Action::PushFraction(double value) {
    stack->PushPlain(ProgramValue::kText).OwnText().AssignDouble(value, -1, false, true);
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
