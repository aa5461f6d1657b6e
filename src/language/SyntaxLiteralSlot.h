#pragma once

#include <cstdint>

// One slot of the hash table over every prefix of every literal, which answers the scanner's two
// questions: which literal is exactly this text, and does some literal begin with it. The slot
// holds a text by a literal that begins with it and the text's length; when the text is a literal
// itself, that literal is the one held.
struct SyntaxLiteralSlot {
    static constexpr uint32_t kEmpty = UINT32_MAX;

    uint32_t literal = kEmpty;
    uint32_t length = 0;

    friend bool operator==(const SyntaxLiteralSlot&, const SyntaxLiteralSlot&) = default;
};
