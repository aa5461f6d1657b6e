// The expression operators and number literals. Each pops its operands, the right one first,
// and pushes one result text.

#include <string_view>
#include <utility>

#include "foundation/TextString.h"
#include "language/Actions.h"

namespace {

std::string_view ViewOf(const TextString& text) {
    return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
}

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

// = and <>: both operands trimmed, then compared as numbers when both look like numbers, else
// as texts, byte by byte.
bool PopEqualOperands(Action& action) {
    TextString right;
    TextString left;
    action.PopText(right);
    action.PopText(left);
    right.Trim();
    left.Trim();
    if (IsNumberText(ViewOf(left)) && IsNumberText(ViewOf(right))) {
        left.RemoveChar(' ');
        right.RemoveChar(' ');
        return Action::ReadReal(ViewOf(left)) == Action::ReadReal(ViewOf(right));
    }
    return ViewOf(left) == ViewOf(right);
}

// The left and right operand, both as real readings.
std::pair<double, double> PopRealOperands(Action& action) {
    const double right = action.PopDouble();
    const double left = action.PopDouble();
    return {left, right};
}

}  // namespace

void TextConcatAction::Perform(ActionEnvironment& /*environment*/) {
    TextString right;
    TextString left;
    PopText(right);
    PopText(left);
    left.Append(right);
    PushText(std::move(left));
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
    PushBool(PopEqualOperands(*this));
}

void NotEqualAction::Perform(ActionEnvironment& /*environment*/) {
    PushBool(!PopEqualOperands(*this));
}

void LessAction::Perform(ActionEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(*this);
    PushBool(left < right);
}

void LessEqualAction::Perform(ActionEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(*this);
    PushBool(left <= right);
}

void GreaterAction::Perform(ActionEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(*this);
    PushBool(left > right);
}

// Real readings like the other orderings, so that 1.5 >= 1.7 is false.
void GreaterEqualAction::Perform(ActionEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(*this);
    PushBool(left >= right);
}

void PlusAction::Perform(ActionEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(*this);
    PushDouble(left + right);
}

void MinusAction::Perform(ActionEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(*this);
    PushDouble(left - right);
}

void MultiplyAction::Perform(ActionEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(*this);
    PushDouble(left * right);
}

void DivideAction::Perform(ActionEnvironment& /*environment*/) {
    const auto [left, right] = PopRealOperands(*this);
    if (right == 0.0) {
        StopProgramWithError("Division by zero");
        return;
    }
    PushDouble(left / right);
}

void NumberAction::Perform(ActionEnvironment& /*environment*/) {
    PushDouble(PopDouble());
}

void MinusnumberAction::Perform(ActionEnvironment& /*environment*/) {
    // Subtracting from +0 keeps a literal -0 from being written with its sign.
    PushDouble(0.0 - PopDouble());
}
