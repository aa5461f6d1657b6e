#pragma once

#include <cstdint>

#include "language/Action.h"

// The action of an option with an expression: its option text receives the expression's text.
// The text is copied, so an option written as a variable keeps the variable's text of this
// moment.
class OptionTextSetter final : public Action {
public:
    // The index must lie below StatementOptions::kTextCount.
    OptionTextSetter(const char* className, int32_t index);

    void Perform(ActionEnvironment& environment) override;

private:
    int32_t index;
};
