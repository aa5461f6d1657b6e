#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "language/ScriptToken.h"
#include "language/SyntaxAlternative.h"
#include "language/SyntaxDefinition.h"
#include "language/SyntaxElement.h"
#include "language/SyntaxLiteral.h"
#include "language/SyntaxLiteralSlot.h"
#include "language/SyntaxStartSet.h"

// A grammar as flat tables addressed by index, with no pointers between its parts: the form the
// grammar store keeps of lines read at run time, and the form in which the script grammar, read
// and linked at build time, is constant data. The table only views the storage of its parts.
//
// Rules in order, the first being the start rule; each rule's alternatives, and each
// alternative's elements, are a run of their table. Names and literal texts lie in one text,
// each followed by a zero byte.
struct SyntaxTable {
    std::span<const SyntaxDefinition> rules;
    std::span<const SyntaxAlternative> alternatives;
    std::span<const SyntaxElement> elements;
    // Literals in order of first mention.
    std::span<const SyntaxLiteral> literals;
    // Distinct start sets; the first is the empty set.
    std::span<const SyntaxStartSet> startSets;
    std::span<const uint64_t> literalWords;
    // Open addressing over a power of two of slots (none while there are no literals).
    std::span<const SyntaxLiteralSlot> literalSlots;
    std::string_view texts;

    std::span<const SyntaxAlternative> AlternativesOf(const SyntaxDefinition& rule) const {
        return alternatives.subspan(rule.firstAlternative, rule.alternativeCount);
    }
    std::span<const SyntaxElement> ElementsOf(const SyntaxAlternative& alternative) const {
        return elements.subspan(alternative.firstElement, alternative.elementCount);
    }
    // The zero-terminated text at the offset.
    std::string_view TextAt(uint32_t offset) const {
        return texts.substr(offset, texts.find('\0', offset) - offset);
    }
    std::string_view NameOf(const SyntaxDefinition& rule) const { return TextAt(rule.name); }
    std::string_view LiteralText(uint32_t index) const {
        return texts.substr(literals[index].text, literals[index].length);
    }

    bool CanStartWith(uint32_t startSet, const SyntaxStartSet::Probe& token) const {
        return startSets[startSet].Accepts(token, literalWords);
    }

    // The literal whose text equals the (already folded) text exactly, or kNoLiteral.
    uint32_t FindLiteral(std::string_view text) const;
    // Whether some literal begins with the text.
    bool IsLiteralPrefix(std::string_view text) const;
    // The slot that holds the text, or the empty slot where it belongs. There must be slots.
    std::size_t SlotOf(std::string_view text) const;
    static uint32_t HashText(std::string_view text);
};
