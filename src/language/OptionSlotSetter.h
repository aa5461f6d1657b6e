#pragma once

#include <cstdint>

#include "language/Action.h"
#include "language/StatementOptions.h"

// The action of a clause that names a variable: option slot Index receives the variable.
template <int32_t Index>
class OptionSlotSetter : public Action {
    static_assert(Index >= 0 && Index < StatementOptions::kSlotCount);

public:
    // The option's place in its array of the record, for the procedures that take it.
    static constexpr int32_t kIndex = Index;

    using Action::Action;

    void Perform(ProgramEnvironment& environment) final {
        ProgramVariable* variable = PopReference();
        GetStatementOptions(environment).optionSlots[Index].Set(variable);
    }
};
