#pragma once

#include <cstdint>
#include <utility>

#include "foundation/TextString.h"
#include "language/Action.h"
#include "language/StatementOptions.h"

// The action of an option with an expression: option text Index receives the expression's text.
// The text is copied, so an option written as a variable keeps the variable's text of this
// moment.
template <int32_t Index>
class OptionTextSetter : public Action {
    static_assert(Index >= 0 && Index < StatementOptions::kTextCount);

public:
    // The option's place in its array of the record, for the procedures that take it.
    static constexpr int32_t kIndex = Index;

    using Action::Action;

    void Perform(ProgramEnvironment& environment) final {
        TextString text;
        PopText(text);
        GetStatementOptions(environment).optionTexts[Index] = std::move(text);
    }
};
