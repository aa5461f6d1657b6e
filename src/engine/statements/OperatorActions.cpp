// The expression operators and number literals. Each pops its operands, the right one first,
// and pushes one result text.

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/IfShortcut.h"
#include "foundation/TextString.h"
#include "language/Actions.h"
#include "language/ProgramLanguageCode.h"
#include "language/PushVariableOperation.h"
#include "language/ScriptVariable.h"
#include "language/VariableSymbol.h"

namespace {

// Reads the parts of a number text from the front of the view; blanks may stand between the
// parts.
class NumberTextScanner {
public:
    explicit NumberTextScanner(std::string_view text) : text(text) {}

    void SkipBlanks() {
        while (position < text.size() && text[position] == ' ') {
            ++position;
        }
    }
    bool Take(char c) {
        if (position < text.size() && text[position] == c) {
            ++position;
            return true;
        }
        return false;
    }
    bool TakeEither(char a, char b) { return Take(a) || Take(b); }
    void TakeSign() {
        if (TakeEither('+', '-')) {
            SkipBlanks();
        }
    }
    void TakeDigits() {
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            ++position;
            sawDigit = true;
        }
        SkipBlanks();
    }
    bool AtEnd() const { return position == text.size(); }
    bool SawDigit() const { return sawDigit; }

private:
    std::string_view text;
    std::size_t position = 0;
    bool sawDigit = false;
};

// Whether = and <> compare the (trimmed) text as a number: an optional sign, digits, a point
// and digits, an exponent, every part optional, with at least one digit somewhere.
bool IsNumberText(std::string_view text) {
    NumberTextScanner scanner(text);
    scanner.SkipBlanks();
    scanner.TakeSign();
    scanner.TakeDigits();
    if (scanner.Take('.')) {
        scanner.SkipBlanks();
        scanner.TakeDigits();
    }
    if (scanner.TakeEither('e', 'E')) {
        scanner.SkipBlanks();
        scanner.TakeSign();
        scanner.TakeDigits();
    }
    return scanner.AtEnd() && scanner.SawDigit();
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The reading of a number text with its blanks taken out.
double ReadWithoutBlanks(std::string_view text) {
    if (text.find(' ') == std::string_view::npos) {
        return Action::ReadReal(text);
    }
    std::string packed(text);
    std::erase(packed, ' ');
    return Action::ReadReal(packed);
}

// = and <>: both operands trimmed, then compared as numbers when both look like numbers, else
// as texts, byte by byte.
bool PopEqualOperands(Action& action) {
    if (double left = 0, right = 0; action.PopKeptNumbers(left, right)) {
        return left == right;
    }
    const std::string_view right = Trimmed(action.PopTextInPlace().GetView());
    const std::string_view left = Trimmed(action.PopTextInPlace().GetView());
    if (IsNumberText(left) && IsNumberText(right)) {
        return ReadWithoutBlanks(left) == ReadWithoutBlanks(right);
    }
    return left == right;
}

// The left and right operand, both as real readings.
std::pair<double, double> PopRealOperands(Action& action) {
    const double right = action.PopDouble();
    const double left = action.PopDouble();
    return {left, right};
}

// A comparison's truth value, which an IF right after it may take at once.
void PushComparison(Action& comparison, bool truth) {
    if (!DecideFollowingCondition(comparison, truth)) {
        comparison.PushBool(truth);
    }
}

// Whether the steps from here on lead to the assignment through nothing but pushes of constants
// and of variables other than the target that are set (so that no prompt comes between), and
// concatenations: then no step reads the target before the assignment.
bool OnlyConcatenationsLeadToTheAssignment(std::span<const ProgramElement> steps,
                                           const VariableSymbol* target) {
    using Kind = ProgramElement::Kind;
    using Role = SemanticProcedure::Role;
    for (const ProgramElement& step : steps) {
        if (step.GetKind() == Kind::kPushConstant) {
            continue;
        }
        if (step.GetKind() == Kind::kPushVariable) {
            const VariableSymbol* symbol =
                static_cast<const PushVariableOperation&>(*step.GetOperation()).GetSymbol();
            ProgramValue* bound = symbol->GetVariable();
            const ScriptVariable* variable = bound != nullptr ? bound->AsVariable() : nullptr;
            if (symbol == target || variable == nullptr || !variable->IsSet()) {
                return false;
            }
            continue;
        }
        const Role role = step.GetKind() == Kind::kProcedure && step.GetOperation() != nullptr
                              ? step.GetOperation()->GetRole()
                              : Role::kOther;
        if (role != Role::kConcatenation && role != Role::kNumberLiteral) {
            return role == Role::kAssignment;
        }
    }
    return false;
}

// name = name & text [& text ...]: a concatenation whose left operand is the variable that the
// assignment after it assigns to, where no step in between reads that variable. The text is
// appended to the variable's value where it lies, so that a text built piece by piece is not
// copied at every piece, and the variable itself stays the left operand of the concatenations
// that follow and the assignment's value. Assigning it to itself changes nothing more, so the
// assignment is skipped where the run allows. True when it was done so.
bool AppendToAssignedVariable(Action& action) {
    ProgramLanguageCode& program = *action.GetProgram();
    const ProgramValue* left = program.PeekValue(1);
    const ProgramValue* target = program.PeekValue(2);
    if (left == nullptr || target == nullptr || left->GetType() != ProgramValue::kReference ||
        target->GetType() != ProgramValue::kReference || left->GetSymbol() == nullptr ||
        left->GetSymbol() != target->GetSymbol() ||
        !OnlyConcatenationsLeadToTheAssignment(program.GetFollowingSteps(), left->GetSymbol())) {
        return false;
    }
    ProgramValue* bound = left->GetSymbol()->GetVariable();
    ScriptVariable* variable = bound != nullptr ? bound->AsVariable() : nullptr;
    if (variable == nullptr) {
        return false;
    }
    // The operand read first is the right one, as the plain concatenation reads them.
    const TextString& right = action.PopTextInPlace();
    variable->AppendToText(right);
    if (program.GetFollowingOperation()->GetRole() == SemanticProcedure::Role::kAssignment &&
        program.SkipFollowingStep()) {
        // The assignment's operands: the variable as value and as target.
        program.PopInPlace();
        program.PopInPlace();
    }
    return true;
}

// An arithmetic result that the assignment right after it takes, in a run that takes
// shortcuts: a whole number goes into the target variable at once, as the assignment would put
// it there, and the assignment is skipped, so that the result is neither pushed nor popped.
// False, having done nothing, for any other result or step; the caller then pushes the result.
bool AssignFollowingWholeNumber(Action& operation, double result) {
    if (!(std::abs(result) < ProgramValue::kWholeNumberLimit) || result != std::trunc(result)) {
        return false;
    }
    ProgramLanguageCode& program = *operation.GetProgram();
    const ProgramValue* target = program.PeekValue(0);
    if (program.GetFollowingShortcutOperation(SemanticProcedure::Role::kAssignment) == nullptr ||
        target == nullptr || target->GetType() != ProgramValue::kReference ||
        target->GetSymbol() == nullptr) {
        return false;
    }
    // Script variables are the only values that are not plain.
    ProgramValue* bound = target->GetSymbol()->GetVariable();
    if (bound == nullptr || bound->IsPlainValue() || !program.SkipFollowingStep()) {
        return false;
    }
    program.PopInPlace();
    static_cast<ScriptVariable*>(bound)->SetInteger(static_cast<int64_t>(result));
    return true;
}

// Pushes an arithmetic result unless the assignment after it takes it at once.
void GiveArithmeticResult(Action& operation, double result) {
    if (!AssignFollowingWholeNumber(operation, result)) {
        operation.PushDouble(result);
    }
}

}  // namespace

void TextConcatAction::Perform(ActionEnvironment& /*environment*/) {
    if (AppendToAssignedVariable(*this)) {
        return;
    }
    const TextString& right = PopTextInPlace();
    TopAsText().Append(right);
}

void AndAction::Perform(ActionEnvironment& /*environment*/) {
    const bool right = PopBool();
    const bool left = PopBool();
    PushBool(left && right);
}

void OrAction::Perform(ActionEnvironment& /*environment*/) {
    const bool right = PopBool();
    const bool left = PopBool();
    PushBool(left || right);
}

void NotAction::Perform(ActionEnvironment& /*environment*/) {
    PushBool(!PopBool());
}

void EqualAction::Perform(ActionEnvironment& /*environment*/) {
    PushComparison(*this, PopEqualOperands(*this));
}

// Two numbers kept beside their texts are equal as numbers exactly when = finds them equal.
void EqualAction::PerformOnNumbers(Action& action, double left, double right) {
    PushComparison(action, left == right);
}

void NotEqualAction::Perform(ActionEnvironment& /*environment*/) {
    PushComparison(*this, !PopEqualOperands(*this));
}

void NotEqualAction::PerformOnNumbers(Action& action, double left, double right) {
    PushComparison(action, left != right);
}

// The orderings and the arithmetic take the real readings of both operands, so that 1.5 >= 1.7
// is false.
#define REAL_OPERATOR(identifier)                                  \
    void identifier::Perform(ActionEnvironment& /*environment*/) { \
        const auto [left, right] = PopRealOperands(*this);         \
        PerformOnNumbers(*this, left, right);                      \
    }
REAL_OPERATOR(LessAction)
REAL_OPERATOR(LessEqualAction)
REAL_OPERATOR(GreaterAction)
REAL_OPERATOR(GreaterEqualAction)
REAL_OPERATOR(PlusAction)
REAL_OPERATOR(MinusAction)
REAL_OPERATOR(MultiplyAction)
REAL_OPERATOR(DivideAction)
#undef REAL_OPERATOR

void LessAction::PerformOnNumbers(Action& action, double left, double right) {
    PushComparison(action, left < right);
}

void LessEqualAction::PerformOnNumbers(Action& action, double left, double right) {
    PushComparison(action, left <= right);
}

void GreaterAction::PerformOnNumbers(Action& action, double left, double right) {
    PushComparison(action, left > right);
}

void GreaterEqualAction::PerformOnNumbers(Action& action, double left, double right) {
    PushComparison(action, left >= right);
}

void PlusAction::PerformOnNumbers(Action& action, double left, double right) {
    GiveArithmeticResult(action, left + right);
}

void MinusAction::PerformOnNumbers(Action& action, double left, double right) {
    GiveArithmeticResult(action, left - right);
}

void MultiplyAction::PerformOnNumbers(Action& action, double left, double right) {
    GiveArithmeticResult(action, left * right);
}

void DivideAction::PerformOnNumbers(Action& action, double left, double right) {
    if (right == 0.0) {
        action.StopProgramWithError("Division by zero");
        return;
    }
    GiveArithmeticResult(action, left / right);
}

void NumberAction::Perform(ActionEnvironment& /*environment*/) {
    // A number kept beside its text is in the ordinary number form already.
    if (ProgramValue* top = GetProgram()->PeekValue(0); top != nullptr && top->HasNumber()) {
        top->SetType(ProgramValue::kText);
        return;
    }
    PushDouble(PopDouble());
}

void MinusnumberAction::Perform(ActionEnvironment& /*environment*/) {
    // Subtracting from +0 keeps a literal -0 from being written with its sign.
    PushDouble(0.0 - PopDouble());
}
