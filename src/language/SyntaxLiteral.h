#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/TextString.h"

// One entry of the grammar store's literal table: a keyword or operator symbol, stored folded
// when the store folds. Every literal element with the same text refers to the same entry, so
// literals compare by identity.
class SyntaxLiteral {
public:
    SyntaxLiteral(std::string_view text, int32_t index);

    const TextString& GetText() const { return text; }
    std::string_view GetView() const {
        return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
    }
    // Place in the literal table, counted from 0.
    int32_t GetIndex() const { return index; }

private:
    TextString text;
    int32_t index;
};
