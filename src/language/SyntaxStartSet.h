#pragma once

#include <cstdint>
#include <span>

#include "language/ScriptToken.h"

// The tokens that a grammar rule or element can begin with. Linking computes one for every rule,
// alternative and element and keeps each distinct set once, so that choosing an alternative or
// entering an optional group costs a few bit tests instead of a walk through the referenced
// rules.
struct SyntaxStartSet {
    static constexpr uint8_t kAnyToken = 0x01;  // consumes no input, so every token will do
    static constexpr uint8_t kName = 0x02;
    static constexpr uint8_t kNumber = 0x04;
    static constexpr uint8_t kString = 0x08;

    // A token as the sets test it, worked out once per token: its kind's bit (with kAnyToken,
    // which accepts every token), and for a literal token the word of its literal's bit and the
    // bit in the word. Any other token has a word beyond every set's.
    struct Probe {
        uint8_t kinds = kAnyToken;
        uint32_t word = UINT32_MAX;
        uint64_t bit = 0;
    };

    uint8_t tokenKinds = 0;
    // Bits over literal indexes: only the words from firstWord on that hold a bit are kept,
    // wordCount of them, from index words of the grammar's literal words.
    uint32_t firstWord = 0;
    uint32_t wordCount = 0;
    uint32_t words = 0;

    friend bool operator==(const SyntaxStartSet&, const SyntaxStartSet&) = default;

    static Probe ProbeOf(const ScriptToken& token) {
        Probe probe;
        switch (token.kind) {
            case kNameToken:
                probe.kinds |= kName;
                break;
            case kNumberToken:
                probe.kinds |= kNumber;
                break;
            case kStringToken:
                probe.kinds |= kString;
                break;
            case kLiteralToken:
                if (token.literal != kNoLiteral) {
                    probe.word = token.literal / 64;
                    probe.bit = uint64_t{1} << (token.literal % 64);
                }
                break;
            default:
                break;
        }
        return probe;
    }

    bool Accepts(const Probe& probe, std::span<const uint64_t> literalWords) const {
        // Below firstWord, and for a token without literal, the difference fails the bound.
        const uint32_t word = probe.word - firstWord;
        return (tokenKinds & probe.kinds) != 0 ||
               (word < wordCount && (literalWords[words + word] & probe.bit) != 0);
    }
};
