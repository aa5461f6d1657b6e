#pragma once

#include <string_view>

class Action;
class ProgramEnvironment;

// The procedures of the expression operators and number literals. Each is the whole Perform of
// its action: it pops its operands (the right one first) and pushes one result text.
class ExpressionOperators {
public:
    static void TextConcat(Action& action, ProgramEnvironment& environment);
    static void And(Action& action, ProgramEnvironment& environment);
    static void Or(Action& action, ProgramEnvironment& environment);
    static void Not(Action& action, ProgramEnvironment& environment);

    // = and <> compare as numbers when both trimmed operands look like numbers, otherwise as
    // texts, byte by byte.
    static void Equal(Action& action, ProgramEnvironment& environment);
    static void NotEqual(Action& action, ProgramEnvironment& environment);
    // The ordering comparisons read both operands as real numbers.
    static void Less(Action& action, ProgramEnvironment& environment);
    static void LessEqual(Action& action, ProgramEnvironment& environment);
    static void Greater(Action& action, ProgramEnvironment& environment);
    static void GreaterEqual(Action& action, ProgramEnvironment& environment);

    static void Plus(Action& action, ProgramEnvironment& environment);
    static void Minus(Action& action, ProgramEnvironment& environment);
    static void Multiply(Action& action, ProgramEnvironment& environment);
    // A right operand of 0 stops the program with "Division by zero".
    static void Divide(Action& action, ProgramEnvironment& environment);

    // A number literal, and one written with a minus sign: the value in the number form.
    static void Number(Action& action, ProgramEnvironment& environment);
    static void Minusnumber(Action& action, ProgramEnvironment& environment);

    // Whether a trimmed text counts as a number for = and <>: an optional sign, digits, a point
    // and digits, an exponent, each part optional and blanks between them, with at least one
    // digit somewhere.
    static bool IsNumberText(std::string_view text);
};
