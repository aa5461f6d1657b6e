/*
 * Keeps one truth value per open IF block and works out new ones by expanding the condition and
 * comparing its two sides as text.
 */
#include "programs/windowed/frelkapp/ConditionStack.h"

#include <algorithm>

#include "foundation/TextString.h"
#include "programs/windowed/frelkapp/ControlValue.h"

namespace {

bool StartsWith(const TextString& text, const char* prefix) {
    return text.GetView().substr(0, std::char_traits<char>::length(prefix)) == prefix;
}

}  // namespace

bool ConditionStack::IsActive() const {
    // With no open block this is true, so lines outside any IF are read. For false, true the
    // result is false, and an ELSE on the inner block does not change that.
    return std::all_of(conditions.begin(), conditions.end(), [](bool open) { return open; });
}

void ConditionStack::PushCondition(std::string_view condition, const ValueExpander& expander,
                                   const ErrorReport& report) {
    // Evaluated without regard to the outer blocks, so registry references are expanded even
    // inside a false block.
    conditions.push_back(Evaluate(condition, expander, report));
}

void ConditionStack::ToggleTop() {
    if (!conditions.empty()) {
        conditions.back() = !conditions.back();
    }
}

void ConditionStack::PopTop() {
    if (!conditions.empty()) {
        conditions.pop_back();
    }
}

bool ConditionStack::Evaluate(std::string_view condition, const ValueExpander& expander,
                              const ErrorReport& report) {
    TextString rest(expander.Expand(condition).c_str());
    rest.Trim();
    // The quotes are removed from a copy, because the comparison below still needs the text as it
    // was written.
    TextString literal = rest;
    literal.RemoveQuotes(true);
    if (literal.IsEqual("TRUE", false)) {
        return true;
    }
    if (literal.IsEqual("FALSE", false)) {
        return false;
    }
    TextString left;
    rest.TakeToken(left, '=', false, "<", nullptr);
    left.Trim();
    rest.Trim();
    bool equality = true;
    if (StartsWith(rest, "=")) {
        rest.DeleteLeft(1);
    } else if (StartsWith(rest, "<>")) {
        rest.DeleteLeft(2);
        equality = false;
    } else if (report) {
        report("Illegal condition: " + std::string(condition));
    }
    rest.RemoveQuotes(false);
    // For "A <> a" the sides are equal with case ignored, equality is false, and the result is
    // therefore false.
    return left.IsEqual(rest.GetText(), false) == equality;
}
