#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ValueExpander;

// The open IF blocks of a control file, newest last. Lines are read while every open block is
// true: a line inside a false block stays off whatever a block nested in it says.
class ConditionStack {
public:
    // Receives "Illegal condition: " and the condition, for a condition without "=" or "<>".
    using ErrorReport = std::function<void(const std::string& message)>;

    bool IsActive() const;
    // Opens a block with the truth of the condition (the text after "IF ").
    void PushCondition(std::string_view condition, const ValueExpander& expander,
                       const ErrorReport& report);
    // ELSE: inverts the newest block; ENDIF: closes it. Without an open block nothing happens.
    void ToggleTop();
    void PopTop();
    void Clear() { conditions.clear(); }
    size_t GetDepth() const { return conditions.size(); }

    // The truth of an IF condition: TRUE or FALSE (also quoted), else "left = right" or
    // "left <> right", compared as text with case ignored. Without an operator the condition is
    // reported and equality is tested.
    static bool Evaluate(std::string_view condition, const ValueExpander& expander,
                         const ErrorReport& report);

private:
    std::vector<bool> conditions;
};
