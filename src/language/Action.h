#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include "foundation/TextString.h"
#include "language/ProgramValue.h"
#include "language/ProgramValueStack.h"
#include "language/ScriptVariable.h"
#include "language/SemanticProcedure.h"
#include "language/VariableSymbol.h"

class ActionEnvironment;
class OptionNumbers;
class ProgramLanguageCode;

// Base of the action classes that grammar lines bind: statement procedures, functions and option
// setters. When the program reaches a step that holds an action, the action runs its Perform with
// the environment of the program's language.
//
// One object serves every place in every program where its grammar line is used; it belongs to
// the grammar store and remembers the program of its latest execution. The value stack members
// work on that program's stack. The translated operands of a line push their values in the
// order they are written, so a Perform pops its operands from the last written to the first.
//
// Every pop checks what it finds. A missing value, or one of a kind the pop cannot read, ends the
// Perform at once (by an exception that Execute catches) and stops the program with result 1
// and a message that names the action.
//
// The pops and pushes that every loop of a script takes are inline: a number kept beside a
// value or variable (ProgramValue::HasNumber) and a truth value are read without a call.
class Action : public SemanticProcedure {
public:
    // The widest padding PushPaddedInteger writes.
    static constexpr int32_t kMaxPaddedWidth = 1024;

    // The work of an operator on the numbers of its two operands, the left one first: what its
    // Perform does once it has popped them as numbers.
    using NumberOperation = void (*)(Action& action, double left, double right);

    // The name is the action class's name. An operator of two numbers gives its work on them.
    explicit Action(const char* className, Role role = Role::kOther,
                    NumberOperation numberOperation = nullptr);

    void Execute(ProgramLanguageCode& program) final;
    // Execute for a run that has the program's value stack and environment at hand: the
    // executor's own step for an action, which takes no virtual call of its own.
    void Run(ProgramLanguageCode& runningProgram, ProgramValueStack& values,
             ActionEnvironment& environment) {
        program = &runningProgram;
        stack = &values;
        try {
            Perform(environment);
        } catch (const StackValueError& error) {
            StopProgramWithError(error.message);
        } catch (const std::bad_alloc&) {
            StopForLackOfMemory();
        }
    }
    // The statement procedure, function or option setter of the action class.
    virtual void Perform(ActionEnvironment& environment) = 0;

    // Whether the executor may run the operator on numbers it read itself (RunOnNumbers).
    bool TakesNumbers() const { return numberOperation != nullptr; }
    // Run for an operator whose two operands keep numbers: the executor reads the numbers where
    // the operands' pushes would take them from, and the operator works on them as its Perform
    // would after popping them, without the operands being pushed.
    void RunOnNumbers(ProgramLanguageCode& runningProgram, ProgramValueStack& values, double left,
                      double right) {
        program = &runningProgram;
        stack = &values;
        numberOperation(*this, left, right);
    }

    // The program of the latest execution; null before the first.
    ProgramLanguageCode* GetProgram() const { return program; }

    // The variable of a variable reference.
    ScriptVariable* PopReference() {
        const ProgramValue& value = PopChecked();
        ProgramValue* bound = value.GetType() == ProgramValue::kReference && value.GetSymbol()
                                  ? value.GetSymbol()->GetVariable()
                                  : nullptr;
        // Script variables are the only values that are not plain.
        if (bound == nullptr || bound->IsPlainValue()) [[unlikely]] {
            ThrowNotAVariable();
        }
        return static_cast<ScriptVariable*>(bound);
    }
    // A number's or text's own text, the current text of a referenced variable, or empty for an
    // empty value. A value of any other kind leaves the text as it was.
    void PopText(TextString& text);
    // The text without any blank, read as a decimal number and truncated toward zero; values
    // beyond the 32-bit range give its nearest end. A text without a leading number gives 0.
    int32_t PopNumber() {
        ProgramValue& value = PopChecked();
        const ProgramValue* holder = NumberHolder(value);
        return Truncated(holder != nullptr ? holder->GetNumber() : ReadWithoutBlanksOf(value));
    }
    // The same reading without the 32-bit range: the whole number a double holds, exact to
    // 2^53 and beyond as the double has it; NaN gives 0, an infinity stays.
    double PopWholeNumber() {
        ProgramValue& value = PopChecked();
        const ProgramValue* holder = NumberHolder(value);
        // A kept number is whole already.
        if (holder != nullptr) {
            return holder->GetNumber();
        }
        const double number = ReadWithoutBlanksOf(value);
        return std::isnan(number) ? 0.0 : std::trunc(number);
    }
    // The text PopText would give, read where it lies: it stays valid until the next push or
    // the next change of the variable it belongs to.
    const TextString& PopTextInPlace();
    // Turns the value at the top into a text value holding what PopText would give, and returns
    // that text to be changed in place into the operation's result.
    TextString& TopAsText();
    // The text as it stands, read as a decimal number: "1 2" gives 1.
    double PopDouble() {
        ProgramValue& value = PopChecked();
        const ProgramValue* holder = NumberHolder(value);
        return holder != nullptr ? holder->GetNumber() : ReadRealOf(value);
    }
    // Pops the value when it, or the variable it refers to, keeps the whole number its text
    // is the digits of (see ProgramValue::HasNumber), and gives that number; otherwise leaves
    // the stack as it is and returns false.
    bool PopKeptNumber(double& number) {
        const ProgramValue* holder = KeptNumberAt(0);
        if (holder == nullptr) {
            return false;
        }
        number = holder->GetNumber();
        stack->PopInPlace();
        return true;
    }
    // The same for the two values at the top, the right operand above the left one: both are
    // popped when both keep a number.
    bool PopKeptNumbers(double& left, double& right) {
        const ProgramValue* rightHolder = KeptNumberAt(0);
        const ProgramValue* leftHolder = rightHolder != nullptr ? KeptNumberAt(1) : nullptr;
        if (leftHolder == nullptr) {
            return false;
        }
        right = rightHolder->GetNumber();
        left = leftHolder->GetNumber();
        stack->PopInPlace();
        stack->PopInPlace();
        return true;
    }
    // False for an empty text, "FALSE" in any case and "0", blanks and tabs around them
    // ignored; true for any other text.
    bool PopBool() {
        ProgramValue& value = PopChecked();
        // The digits of a whole number are "0" only for zero.
        if (const ProgramValue* holder = NumberHolder(value)) {
            return holder->GetNumber() != 0;
        }
        if (value.SharesText(kTrueText) || value.SharesText(kFalseText)) {
            return value.SharesText(kTrueText);
        }
        return ReadTruthOf(value);
    }
    // The real reading of a text: its longest leading decimal number (after white space), as
    // PopDouble reads it; 0 when there is none.
    static double ReadReal(std::string_view text);

    // The level number of a number value; 0 for a value of any other kind. A procedure of
    // Role::kTakesLevel, which takes it once, may find it carried by its step instead, and then
    // pops nothing.
    int32_t ExtractLevelNumberFromStack();

    void PushText(const char* text);
    // Hands the text over to the new value instead of copying it.
    void PushText(TextString&& text);
    void PushInteger(int32_t value) { PushWholeNumber(ProgramValue::kText, value); }
    // Zero-padded to at least width characters, the sign included; a negative width pads
    // nothing, and widths beyond kMaxPaddedWidth count as that.
    void PushPaddedInteger(int32_t value, int32_t width);
    // In the engine's ordinary number form: at most 12 decimals, no trailing zeros.
    void PushDouble(double value) {
        // A whole number in this range is written as its digits, which read back as the number.
        if (std::abs(value) < ProgramValue::kWholeNumberLimit && value == std::trunc(value)) {
            PushWholeNumber(ProgramValue::kText, static_cast<int64_t>(value));
        } else {
            PushFraction(value);
        }
    }
    void PushBool(bool value) {
        stack->PushPlain(ProgramValue::kText).ShareConstantText(value ? kTrueText : kFalseText);
    }
    void PushLevelNumberOnStack(int32_t levelNumber) {
        PushWholeNumber(ProgramValue::kNumber, levelNumber);
    }

    // A time or another number read 64 bits wide: truncated toward zero within +-9.2e18, which
    // leaves room to add a period to it; NaN gives 0.
    static int64_t Truncated64(double value) {
        constexpr double kLimit = 9.2e18;
        if (std::isnan(value)) {
            return 0;
        }
        return static_cast<int64_t>(std::fmax(-kLimit, std::fmin(kLimit, std::trunc(value))));
    }
    // Truncation toward zero that cannot overflow: values beyond the 32-bit range give its
    // nearest end, NaN gives 0.
    static int32_t Truncated(double value) {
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

    // Stop the running program with result 0 and "OK" (the STOP statement), or with result 1 and
    // the message (a run-time error). Both do nothing before the first execution.
    void StopProgramOk();
    void StopProgramWithError(const char* message);
    // A statement without STATUS stops the program at the first option number it refused: true
    // when it did.
    bool StoppedByRefusal(const OptionNumbers& numbers);

private:
    // Thrown by a pop that has no value for its caller; Run turns it into a stop.
    struct StackValueError {
        TextString message;
    };

    // The texts of the truth values, which PushBool shares and PopBool knows by their address.
    static const TextString kTrueText;
    static const TextString kFalseText;

    ProgramValue& PopChecked() {
        ProgramValue* value = stack != nullptr ? stack->PopInPlace() : nullptr;
        if (value == nullptr) [[unlikely]] {
            ThrowMissingValue();
        }
        return *value;
    }
    [[noreturn]] void ThrowMissingValue() const;
    [[noreturn]] void ThrowNotAVariable() const;
    [[gnu::cold, gnu::noinline]] void StopWithoutEnvironment();
    // Memory ran out inside the procedure: the run ends with its message, never the process.
    [[gnu::cold, gnu::noinline]] void StopForLackOfMemory();
    // The text of a popped value as PopText gives it.
    const TextString& PoppedText(ProgramValue& value);
    // The readings of a popped value's text that PopNumber, PopDouble and PopBool make.
    double ReadWithoutBlanksOf(ProgramValue& value);
    double ReadRealOf(ProgramValue& value);
    bool ReadTruthOf(ProgramValue& value);
    // A whole number below ProgramValue::kWholeNumberLimit in size, its digits as its text.
    void PushWholeNumber(int32_t type, int64_t number) {
        stack->PushPlain(type).SetWholeNumber(number);
    }
    void PushFraction(double value);

    // The value itself, or the variable it refers to, when it keeps the number its text reads
    // as; null when neither does.
    static const ProgramValue* NumberHolder(const ProgramValue& value) {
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
    // The holder of the number kept by the value the given number of places below the top;
    // null when it keeps none or the stack holds no such value.
    const ProgramValue* KeptNumberAt(std::size_t belowTop) const {
        const ProgramValue* value = stack != nullptr ? stack->Peek(belowTop) : nullptr;
        return value != nullptr ? NumberHolder(*value) : nullptr;
    }
    ProgramLanguageCode* program = nullptr;
    // The value stack of that program.
    ProgramValueStack* stack = nullptr;
    NumberOperation numberOperation;
};
