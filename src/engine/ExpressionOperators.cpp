/*
 * Carries out the operators of expressions on the operand stack of an Action. Each procedure pops
 * what it needs, right operand before left, and pushes its result, except that a division by zero
 * stops the program instead. Arithmetic and ordering go through PopRealOperands, while = and <>
 * share OperandsEqual, which asks IsNumberText whether to compare values or bytes. IsNumberText in
 * turn drives a small scanner that moves over the text once and never steps back.
 */
#include "engine/ExpressionOperators.h"

#include <utility>

#include "foundation/TextString.h"
#include "language/Action.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The view borrows the bytes of the text, so it must be taken again after the text is changed, as
// OperandsEqual does after removing blanks.
std::string_view ViewOf(const TextString& text) {
    return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
}

// Reads the parts of a number text from the front of the view.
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
    // The second character is tried only when the first did not match, so at most one is consumed:
    // in "+-5" the minus stays unread and the text is no number.
    bool TakeEither(char a, char b) { return Take(a) || Take(b); }
    void TakeDigits() {
        while (position < text.size() && IsDigit(text[position])) {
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

// = and <>: both operands trimmed, then compared as numbers or as texts.
bool OperandsEqual(Action& action) {
    TextString right;
    TextString left;
    action.PopText(right);
    action.PopText(left);
    right.Trim();
    left.Trim();
    // Both sides must pass: "1.0" and "1" are equal as numbers, but "1.0" and "1x" are compared as
    // texts and differ.
    if (ExpressionOperators::IsNumberText(ViewOf(left)) &&
        ExpressionOperators::IsNumberText(ViewOf(right))) {
        // IsNumberText allows blanks between the parts, as in "- 5"; they are taken out so that
        // the reading gets "-5".
        left.RemoveChar(' ');
        right.RemoveChar(' ');
        return Action::ReadReal(ViewOf(left)) == Action::ReadReal(ViewOf(right));
    }
    return ViewOf(left) == ViewOf(right);
}

// Pops the right operand, then the left one, both as real readings.
std::pair<double, double> PopRealOperands(Action& action) {
    // Two separate statements fix the order of the pops. For 7 - 2 the 2 is on top, so the pair
    // comes back as {7, 2}; swapped, Minus, Divide and the ordering comparisons would give wrong
    // results.
    const double right = action.PopDouble();
    const double left = action.PopDouble();
    return {left, right};
}

}  // namespace

// In "- 1.5 e3" the sign, digits, point, digits and exponent are taken in turn and the end is
// reached, so it counts. "1 2" stops at the 2 and fails, and "." reaches the end without a digit
// and fails too.
bool ExpressionOperators::IsNumberText(std::string_view text) {
    NumberTextScanner scanner(text);
    scanner.SkipBlanks();
    if (scanner.TakeEither('+', '-')) {
        scanner.SkipBlanks();
    }
    scanner.TakeDigits();
    if (scanner.Take('.')) {
        scanner.SkipBlanks();
        scanner.TakeDigits();
    }
    if (scanner.TakeEither('e', 'E')) {
        scanner.SkipBlanks();
        if (scanner.TakeEither('+', '-')) {
            scanner.SkipBlanks();
        }
        scanner.TakeDigits();
    }
    return scanner.AtEnd() && scanner.SawDigit();
}

void ExpressionOperators::TextConcat(Action& action, ProgramEnvironment& /*environment*/) {
    TextString right;
    TextString left;
    action.PopText(right);
    action.PopText(left);
    left.Append(right);
    action.PushText(std::move(left));
}

void ExpressionOperators::And(Action& action, ProgramEnvironment& /*environment*/) {
    // Both operands are popped before they are combined. Popping inside the && would skip the
    // second pop when the first gave false and leave an operand on the stack; the same holds for
    // || in Or.
    const bool right = action.PopBool();
    const bool left = action.PopBool();
    action.PushBool(left && right);
}

void ExpressionOperators::Or(Action& action, ProgramEnvironment& /*environment*/) {
    const bool right = action.PopBool();
    const bool left = action.PopBool();
    action.PushBool(left || right);
}

void ExpressionOperators::Not(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushBool(!action.PopBool());
}

void ExpressionOperators::Equal(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushBool(OperandsEqual(action));
}

void ExpressionOperators::NotEqual(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushBool(!OperandsEqual(action));
}

void ExpressionOperators::Less(Action& action, ProgramEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(action);
    action.PushBool(left < right);
}

void ExpressionOperators::LessEqual(Action& action, ProgramEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(action);
    action.PushBool(left <= right);
}

void ExpressionOperators::Greater(Action& action, ProgramEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(action);
    action.PushBool(left > right);
}

void ExpressionOperators::GreaterEqual(Action& action, ProgramEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(action);
    action.PushBool(left >= right);
}

void ExpressionOperators::Plus(Action& action, ProgramEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(action);
    action.PushDouble(left + right);
}

void ExpressionOperators::Minus(Action& action, ProgramEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(action);
    action.PushDouble(left - right);
}

void ExpressionOperators::Multiply(Action& action, ProgramEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(action);
    action.PushDouble(left * right);
}

void ExpressionOperators::Divide(Action& action, ProgramEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(action);
    // The test also catches -0, which compares equal to 0. Both operands are gone by then and no
    // result is pushed.
    if (right == 0.0) {
        action.StopProgramWithError("Division by zero");
        return;
    }
    action.PushDouble(left / right);
}

// Reading the literal and pushing it back as a double gives it the same form as the result of an
// arithmetic operator.
void ExpressionOperators::Number(Action& action, ProgramEnvironment& /*environment*/) {
    action.PushDouble(action.PopDouble());
}

void ExpressionOperators::Minusnumber(Action& action, ProgramEnvironment& /*environment*/) {
    // Subtracting from +0 keeps a literal -0 from being written with its sign.
    action.PushDouble(0.0 - action.PopDouble());
}
