#pragma once

#include <cstdint>

#include "language/Action.h"

// The action of a keyword option: marks its option flag as given. It reads nothing from the
// value stack.
class OptionFlagSetter final : public Action {
public:
    // The index must lie below StatementOptions::kFlagCount.
    OptionFlagSetter(const char* className, int32_t index);

    void Perform(ActionEnvironment& environment) override;

private:
    int32_t index;
};
