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
#include "language/VariableSymbol.h"

using msg = LanguageMessages;

namespace {

// Thrown by a pop that has no value for its caller; Action::Execute turns it into a stop.
struct StackValueError {
    TextString message;
};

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

// The value itself, or the variable it refers to, when it keeps the number its text reads as
// (see ProgramValue::HasNumber); null when neither does.
inline const ProgramValue* NumberHolder(const ProgramValue& value) {
    if (value.HasNumber()) {
        return &value;
    }
    if (value.GetType() != ProgramValue::kReference || value.GetSymbol() == nullptr) {
        return nullptr;
    }
    // A variable keeps a number only once it is set, so it would not ask for its value.
    const ProgramValue* variable = value.GetSymbol()->GetVariable();
    return variable != nullptr && variable->HasNumber() ? variable : nullptr;
}

// The texts of the truth values, which PushBool shares and PopBool knows by their address.
const TextString kTrueText("TRUE");
const TextString kFalseText("FALSE");

}  // namespace

Action::Action(const char* className, Role role) {
    SetName(className);
    SetRole(role);
}

void Action::Execute(ProgramLanguageCode& runningProgram) {
    program = &runningProgram;
    ActionEnvironment* environment = runningProgram.GetEnvironment();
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

inline ProgramValue& Action::PopChecked() {
    ProgramValue* value = program != nullptr ? program->PopInPlace() : nullptr;
    if (value == nullptr) [[unlikely]] {
        ThrowMissingValue();
    }
    return *value;
}

void Action::ThrowMissingValue() const {
    throw StackValueError{msg::Fill(msg::Get().missingStackValue, ViewOf(GetName()))};
}

ScriptVariable* Action::PopReference() {
    const ProgramValue& value = PopChecked();
    ProgramValue* bound = value.GetType() == ProgramValue::kReference && value.GetSymbol()
                              ? value.GetSymbol()->GetVariable()
                              : nullptr;
    ScriptVariable* variable = bound != nullptr ? bound->AsVariable() : nullptr;
    if (variable == nullptr) {
        throw StackValueError{msg::Fill(msg::Get().notAVariable, ViewOf(GetName()))};
    }
    return variable;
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
                throw StackValueError{msg::Fill(msg::Get().notAVariable, ViewOf(GetName()))};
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
            text = value.TakeText();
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
    ProgramValue* top = program != nullptr ? program->PeekValue(0) : nullptr;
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

int32_t Action::PopNumber() {
    ProgramValue& value = PopChecked();
    if (const ProgramValue* holder = NumberHolder(value)) {
        return TruncateToInt32(holder->GetNumber());
    }
    const TextString& text = PoppedText(value);
    if (text.Find(' ') < 0) {
        return TruncateToInt32(ReadDecimal(ViewOf(text)));
    }
    TextString withoutBlanks(text);
    withoutBlanks.RemoveChar(' ');
    return TruncateToInt32(ReadDecimal(ViewOf(withoutBlanks)));
}

double Action::PopDouble() {
    ProgramValue& value = PopChecked();
    const ProgramValue* holder = NumberHolder(value);
    return holder != nullptr ? holder->GetNumber() : ReadDecimal(ViewOf(PoppedText(value)));
}

bool Action::PopKeptNumbers(double& left, double& right) {
    const ProgramValue* rightValue = program != nullptr ? program->PeekValue(0) : nullptr;
    const ProgramValue* leftValue = program != nullptr ? program->PeekValue(1) : nullptr;
    const ProgramValue* rightHolder = rightValue != nullptr ? NumberHolder(*rightValue) : nullptr;
    const ProgramValue* leftHolder = leftValue != nullptr ? NumberHolder(*leftValue) : nullptr;
    if (rightHolder == nullptr || leftHolder == nullptr) {
        return false;
    }
    right = rightHolder->GetNumber();
    left = leftHolder->GetNumber();
    program->PopInPlace();
    program->PopInPlace();
    return true;
}

bool Action::PopKeptNumber(double& number) {
    const ProgramValue* top = program != nullptr ? program->PeekValue(0) : nullptr;
    const ProgramValue* holder = top != nullptr ? NumberHolder(*top) : nullptr;
    if (holder == nullptr) {
        return false;
    }
    number = holder->GetNumber();
    program->PopInPlace();
    return true;
}

double Action::ReadReal(std::string_view text) {
    return ReadDecimal(text);
}

bool Action::PopBool() {
    ProgramValue& value = PopChecked();
    // The digits of a whole number are "0" only for zero.
    if (const ProgramValue* holder = NumberHolder(value)) {
        return holder->GetNumber() != 0;
    }
    const TextString& popped = PoppedText(value);
    if (&popped == &kTrueText || &popped == &kFalseText) {
        return &popped == &kTrueText;
    }
    std::string_view text = ViewOf(popped);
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

int32_t Action::ExtractLevelNumberFromStack() {
    ProgramValue& value = PopChecked();
    if (value.GetType() != ProgramValue::kNumber) {
        return 0;
    }
    if (value.HasNumber()) {
        return TruncateToInt32(value.GetNumber());
    }
    return TruncateToInt32(ReadDecimal(ViewOf(value.Text())));
}

void Action::PushText(const char* text) {
    program->PushPlainValue(ProgramValue::kText).OwnText() = text;
}

void Action::PushText(TextString&& text) {
    program->PushPlainValue(ProgramValue::kText).OwnText() = std::move(text);
}

void Action::PushWholeNumber(int32_t type, int64_t number) {
    program->PushPlainValue(type).SetWholeNumber(number);
}

void Action::PushInteger(int32_t value) {
    PushWholeNumber(ProgramValue::kText, value);
}

void Action::PushPaddedInteger(int32_t value, int32_t width) {
    TextString digits;
    digits.AppendNumber(value);
    const bool negative = value < 0;
    const int32_t fieldWidth = std::clamp(width, 0, kMaxPaddedWidth);
    const int32_t zeros = std::max(fieldWidth - digits.GetLength(), 0);
    TextString& text = program->PushPlainValue(ProgramValue::kText).OwnText();
    text.SetLength(digits.GetLength() + zeros, false);
    char* out = text.GetBuffer();
    if (negative) {
        *out++ = '-';
    }
    out = std::fill_n(out, zeros, '0');
    const int32_t sign = negative ? 1 : 0;
    std::copy_n(digits.GetText() + sign, digits.GetLength() - sign, out);
}

void Action::PushDouble(double value) {
    // A whole number in this range is written as its digits, which read back as the number.
    if (std::abs(value) < ProgramValue::kWholeNumberLimit && value == std::trunc(value)) {
        PushWholeNumber(ProgramValue::kText, static_cast<int64_t>(value));
        return;
    }
    program->PushPlainValue(ProgramValue::kText).OwnText().AssignDouble(value, -1, false, true);
}

void Action::PushBool(bool value) {
    program->PushPlainValue(ProgramValue::kText).ShareConstantText(value ? kTrueText : kFalseText);
}

void Action::PushLevelNumberOnStack(int32_t levelNumber) {
    PushWholeNumber(ProgramValue::kNumber, levelNumber);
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
