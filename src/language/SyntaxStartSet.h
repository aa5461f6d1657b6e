#pragma once

#include <cstdint>
#include <span>

#include "language/ScriptToken.h"
#include "language/SyntaxLiteral.h"

// The tokens that a grammar element can begin with. Linking computes it once for every element,
// so that choosing an alternative or entering an optional group costs a few bit tests instead of
// a walk through the referenced rules.
struct SyntaxStartSet {
    static constexpr uint8_t kAnyToken = 0x01;  // consumes no input, so every token will do
    static constexpr uint8_t kName = 0x02;
    static constexpr uint8_t kNumber = 0x04;
    static constexpr uint8_t kString = 0x08;

    uint8_t tokenKinds = 0;
    // The literal that a literal element requires, -1 for none.
    int32_t literal = -1;
    // Bit set over literal indexes that a referenced rule can begin with.
    std::span<const uint64_t> literals;

    bool Accepts(int32_t tokenKind, const SyntaxLiteral* entry) const {
        if ((tokenKinds & kAnyToken) != 0) {
            return true;
        }
        switch (tokenKind) {
            case kNameToken:
                return (tokenKinds & kName) != 0;
            case kNumberToken:
                return (tokenKinds & kNumber) != 0;
            case kStringToken:
                return (tokenKinds & kString) != 0;
            case kLiteralToken:
                return entry != nullptr && AcceptsLiteral(entry->GetIndex());
            default:
                return false;
        }
    }

    bool AcceptsLiteral(int32_t index) const {
        if (index == literal) {
            return true;
        }
        const auto word = static_cast<std::size_t>(index) / 64;
        return word < literals.size() && ((literals[word] >> (index % 64)) & 1) != 0;
    }
};
