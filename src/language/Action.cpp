/*
 * Moves values between a script's value stack and the C++ code of its statements and functions.
 * Execute or Run notes the current program and stack, on which the pops and pushes then work. A
 * pop that finds no usable value throws StackValueError, which leaves Perform and is turned by Run
 * into a stop of the program. Numbers kept beside a value are read inline; the functions here take
 * the slower way through the text.
 */
#include "language/Action.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "foundation/OptionNumbers.h"
#include "foundation/TextStringChars.h"
#include "language/ActionEnvironment.h"
#include "language/LanguageMessages.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"
#include "language/ScriptVariable.h"
#include "language/VariableSymbol.h"
#include "platform/text/DecimalReading.h"

using msg = LanguageMessages;

const TextString Action::kTrueText("TRUE");
const TextString Action::kFalseText("FALSE");

Action::Action(const char* className, Role role, NumberOperation numberOperation)
    : numberOperation(numberOperation) {
    SetName(className);
    SetRole(role);
}

// The program is noted before the environment is checked, because StopWithoutEnvironment needs it
// to stop the run; without it the stop would do nothing.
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

// A carried level of 0 means that the step carries none, and the value is then taken from the
// stack. That value is popped even when it is not a number and the result is 0.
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

// Returns a reference to text owned by the value or its variable, or to a static empty text, so
// nothing is copied. A reference without a variable throws instead of reading as empty.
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
        // The variable keeps its text, so this case copies where the one above hands the popped
        // value's text over.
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

// The text is fetched while the symbol is still set, since PoppedText finds the variable through
// it. The kept number must go because the caller changes the text: a value of 12 edited to "12a"
// would otherwise still pop as 12.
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

// Blanks inside the text vanish too, so "1 2" reads as 12, where ReadRealOf gives 1. They are
// removed from a copy, as the text may belong to a variable.
double Action::ReadWithoutBlanksOf(ProgramValue& value) {
    const TextString& text = PoppedText(value);
    if (text.Find(' ') < 0) {
        return platform::ReadDecimal(text.GetView());
    }
    TextString withoutBlanks(text);
    withoutBlanks.RemoveChar(' ');
    return platform::ReadDecimal(withoutBlanks.GetView());
}

double Action::ReadRealOf(ProgramValue& value) {
    return platform::ReadDecimal(PoppedText(value).GetView());
}

double Action::ReadReal(std::string_view text) {
    return platform::ReadDecimal(text);
}

// Only the exact text "0" counts as zero here: " 0 " is false after trimming, but "00" and "0.0"
// are true.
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

// The sign counts toward the width and stays in front of the zeros: -7 with width 4 has the digits
// "-7", needs 2 zeros and becomes "-007". A number longer than the width is written in full, so
// 12345 with width 3 stays "12345".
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
    // Skips the minus sign in digits, which has already been written ahead of the zeros.
    std::copy_n(digits.GetText() + sign, digits.GetLength() - sign, out);
}

// Besides fractions this receives what PushDouble's range test turns away: numbers of
// kWholeNumberLimit or more in size, infinities and NaN.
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

bool Action::StoppedByRefusal(const OptionNumbers& numbers) {
    if (numbers.IsRefused()) {
        StopProgramWithError(numbers.Refusal().GetText());
        return true;
    }
    return false;
}
