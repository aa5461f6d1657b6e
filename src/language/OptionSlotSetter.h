#pragma once

#include <cstdint>

#include "language/Action.h"

// The action of a clause that names a variable: its option slot receives the variable.
class OptionSlotSetter final : public Action {
public:
    // The index must lie below StatementOptions::kSlotCount.
    OptionSlotSetter(const char* className, int32_t index);

    void Perform(ActionEnvironment& environment) override;

private:
    int32_t index;
};
