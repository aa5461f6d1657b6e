#pragma once

#include <cstdint>

#include "language/grammar/GrammarTables.h"

// One grammar rule: its name as written, a run of the grammar's alternatives in order, what it
// can begin with and the action class of its semantic procedure, which runs after the rule has
// been parsed (NONE: none, or one the store was given as an object).
struct SyntaxDefinition {
    // Offset of the name in the grammar's texts.
    uint32_t name = 0;
    uint32_t firstAlternative = 0;
    uint32_t alternativeCount = 0;
    // Index of the rule's start set; 0, the empty set, until linked.
    uint32_t startSet = 0;
    ActionClassId action = ActionClassId::NONE;
    uint8_t used = 0;

    friend bool operator==(const SyntaxDefinition&, const SyntaxDefinition&) = default;

    bool IsUsed() const { return used != 0; }
};
