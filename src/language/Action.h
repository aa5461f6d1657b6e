#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/TextString.h"
#include "language/ProgramValue.h"
#include "language/SemanticProcedure.h"

class ActionEnvironment;
class ProgramLanguageCode;
class ScriptVariable;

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
class Action : public SemanticProcedure {
public:
    // The widest padding PushPaddedInteger writes.
    static constexpr int32_t kMaxPaddedWidth = 1024;

    // The name is the action class's name.
    explicit Action(const char* className, Role role = Role::kOther);

    void Execute(ProgramLanguageCode& program) final;
    // The statement procedure, function or option setter of the action class.
    virtual void Perform(ActionEnvironment& environment) = 0;

    // The program of the latest execution; null before the first.
    ProgramLanguageCode* GetProgram() const { return program; }

    // The variable of a variable reference.
    ScriptVariable* PopReference();
    // A number's or text's own text, the current text of a referenced variable, or empty for an
    // empty value. A value of any other kind leaves the text as it was.
    void PopText(TextString& text);
    // The text without any blank, read as a decimal number and truncated toward zero; values
    // beyond the 32-bit range give its nearest end. A text without a leading number gives 0.
    int32_t PopNumber();
    // The text PopText would give, read where it lies: it stays valid until the next push or
    // the next change of the variable it belongs to.
    const TextString& PopTextInPlace();
    // Turns the value at the top into a text value holding what PopText would give, and returns
    // that text to be changed in place into the operation's result.
    TextString& TopAsText();
    // The text as it stands, read as a decimal number: "1 2" gives 1.
    double PopDouble();
    // Pops the value when it, or the variable it refers to, keeps the whole number its text
    // is the digits of (see ProgramValue::HasNumber), and gives that number; otherwise leaves
    // the stack as it is and returns false.
    bool PopKeptNumber(double& number);
    // The same for the two values at the top, the right operand above the left one: both are
    // popped when both keep a number.
    bool PopKeptNumbers(double& left, double& right);
    // False for an empty text, "FALSE" in any case and "0", blanks and tabs around them
    // ignored; true for any other text.
    bool PopBool();
    // The real reading of a text: its longest leading decimal number (after white space), as
    // PopDouble reads it; 0 when there is none.
    static double ReadReal(std::string_view text);

    // The level number of a number value; 0 for a value of any other kind.
    int32_t ExtractLevelNumberFromStack();

    void PushText(const char* text);
    // Hands the text over to the new value instead of copying it.
    void PushText(TextString&& text);
    void PushInteger(int32_t value);
    // Zero-padded to at least width characters, the sign included; a negative width pads
    // nothing, and widths beyond kMaxPaddedWidth count as that.
    void PushPaddedInteger(int32_t value, int32_t width);
    // In the engine's ordinary number form: at most 12 decimals, no trailing zeros.
    void PushDouble(double value);
    void PushBool(bool value);
    void PushLevelNumberOnStack(int32_t levelNumber);

    // Stop the running program with result 0 and "OK" (the STOP statement), or with result 1 and
    // the message (a run-time error). Both do nothing before the first execution.
    void StopProgramOk();
    void StopProgramWithError(const char* message);

private:
    ProgramValue& PopChecked();
    [[noreturn]] void ThrowMissingValue() const;
    // The text of a popped value as PopText gives it.
    const TextString& PoppedText(ProgramValue& value);
    // A whole number below ProgramValue::kWholeNumberLimit in size, its digits as its text.
    void PushWholeNumber(int32_t type, int64_t number);

    ProgramLanguageCode* program = nullptr;
};
