#pragma once

#include <cstdint>

// One alternative of a rule: a run of the grammar's elements, optionally repeated as a whole.
struct SyntaxAlternative {
    uint32_t firstElement = 0;
    uint32_t elementCount = 0;
    // Index of the start set of the first element, kept here for choosing among alternatives;
    // 0, the empty set, until linked or when the alternative has no elements.
    uint32_t startSet = 0;
    uint8_t repeated = 0;

    friend bool operator==(const SyntaxAlternative&, const SyntaxAlternative&) = default;

    bool IsRepeated() const { return repeated != 0; }
};
