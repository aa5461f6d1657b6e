/*
 * Expands the .def files into constant tables at compile time and hands out views of them. An
 * ActionClassId selects a row of the class table, and that row's kind, name and index decide which
 * option setter MakeOptionSetter creates, if any.
 */
#include "language/grammar/GrammarTables.h"

#include "language/OptionFlagSetter.h"
#include "language/OptionSlotSetter.h"
#include "language/OptionTextSetter.h"

namespace {

// The enum in the header expands the same .def file in the same order, so an id's value is the
// position of its row.
constexpr ActionClassRow kActionClassRows[] = {
#define PROC(identifier, name) {#identifier, name, ActionKind::kProcedure, -1},
#define FLAG(identifier, name, index) {#identifier, name, ActionKind::kFlag, index},
#define TEXT(identifier, name, index) {#identifier, name, ActionKind::kText, index},
#define SLOT(identifier, name, index) {#identifier, name, ActionKind::kSlot, index},
#include "language/grammar/action_classes.def"
#undef PROC
#undef FLAG
#undef TEXT
#undef SLOT
};
// Stops the build if rows and enumerators differ in number, as lookup by id relies on their match.
static_assert(std::size(kActionClassRows) == kActionClassCount);

#define LINE(place, text, action) {place, text, ActionClassId::action},
constexpr GrammarLine kBuilder1[] = {
#include "language/grammar/grammar_b1.def"
};
constexpr GrammarLine kBuilder2[] = {
#include "language/grammar/grammar_b2.def"
};
constexpr GrammarLine kBuilder3[] = {
#include "language/grammar/grammar_b3.def"
};
constexpr GrammarLine kBuilder4[] = {
#include "language/grammar/grammar_b4.def"
};
#undef LINE

constexpr std::span<const GrammarLine> kBuilders[kGrammarBuilderCount] = {kBuilder1, kBuilder2,
                                                                          kBuilder3, kBuilder4};

}  // namespace

std::span<const ActionClassRow> ActionClassRows() {
    return kActionClassRows;
}

const ActionClassRow& ActionClassRowOf(ActionClassId id) {
    // NONE equals the number of rows and so has none itself; callers must rule it out first, as
    // MakeOptionSetter does.
    return kActionClassRows[static_cast<std::size_t>(id)];
}

std::span<const GrammarLine> GrammarBuilderLines(int builder) {
    // Builders count from 1 but the array from 0; a number outside 1 to 4 gives an empty span.
    if (builder < 1 || builder > kGrammarBuilderCount) {
        return {};
    }
    return kBuilders[builder - 1];
}

std::unique_ptr<Action> MakeOptionSetter(ActionClassId id) {
    if (id == ActionClassId::NONE) {
        return nullptr;
    }
    const ActionClassRow& row = ActionClassRowOf(id);
    switch (row.kind) {
        case ActionKind::kFlag:
            return std::make_unique<OptionFlagSetter>(row.name, row.index);
        case ActionKind::kText:
            return std::make_unique<OptionTextSetter>(row.name, row.index);
        case ActionKind::kSlot:
            return std::make_unique<OptionSlotSetter>(row.name, row.index);
        // A procedure class has no option to set, so it falls through to the null result.
        case ActionKind::kProcedure:
            break;
    }
    return nullptr;
}
