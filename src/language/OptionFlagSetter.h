#pragma once

#include <cstdint>

#include "language/Action.h"
#include "language/StatementOptions.h"

// The action of a keyword option: marks option flag Index as given. It reads nothing from the
// value stack.
template <int32_t Index>
class OptionFlagSetter : public Action {
    static_assert(Index >= 0 && Index < StatementOptions::kFlagCount);

public:
    // The option's place in its array of the record, for the procedures that take it.
    static constexpr int32_t kIndex = Index;

    using Action::Action;

    void Perform(ProgramEnvironment& environment) final {
        GetStatementOptions(environment).optionFlags[Index].Set(1);
    }
};
