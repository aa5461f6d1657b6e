#pragma once

#include <cstdint>

// The literal index of a token that is no literal.
inline constexpr uint32_t kNoLiteral = UINT32_MAX;

// One entry of the grammar's literal table: a keyword or operator symbol, stored folded when the
// store folds, as a place in the grammar's texts. Every literal element with the same text names
// the same entry by its index, so literals compare by index.
struct SyntaxLiteral {
    // Offset of the text in the grammar's texts, and its length.
    uint32_t text = 0;
    uint32_t length = 0;

    friend bool operator==(const SyntaxLiteral&, const SyntaxLiteral&) = default;
};
