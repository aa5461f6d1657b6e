#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "language/SyntaxTable.h"

// The storage of a grammar read and linked at run time: the tables of a SyntaxTable as vectors
// that grow line by line, with the literal slots kept up to date as literals are added and each
// start set and text kept once. The grammar store reads and links into it.
class SyntaxTableBuffer {
public:
    SyntaxTableBuffer();

    // A view of the tables, valid until they next change.
    SyntaxTable View() const;
    // Empties every table.
    void Clear();
    // Replaces every table by a copy of the other's.
    void Assign(const SyntaxTable& table);

    // The offset of the text, added when new.
    uint32_t AddText(std::string_view text);
    // The index of the literal of the (already folded) text, added when new.
    uint32_t AddLiteral(std::string_view text);
    // Leaves only the empty start set.
    void ClearStartSets();
    // The index of the start set, added when new; the bits are over literal indexes from
    // firstWord * 64 on.
    uint32_t AddStartSet(uint8_t tokenKinds, uint32_t firstWord, std::span<const uint64_t> bits);

    std::vector<SyntaxDefinition> rules;
    std::vector<SyntaxAlternative> alternatives;
    std::vector<SyntaxElement> elements;

private:
    struct StartSetKey {
        uint8_t tokenKinds;
        uint32_t firstWord;
        std::vector<uint64_t> words;
        auto operator<=>(const StartSetKey&) const = default;
    };

    void InsertLiteralText(uint32_t literal, std::size_t length);
    void ResizeLiteralSlots(std::size_t count);

    std::vector<SyntaxLiteral> literals;
    std::vector<SyntaxStartSet> startSets;
    std::vector<uint64_t> literalWords;
    std::vector<SyntaxLiteralSlot> literalSlots;
    // Prefixes held in the slots.
    std::size_t literalTextCount = 0;
    std::string texts;
    std::unordered_map<std::string, uint32_t> textOffsets;
    std::map<StartSetKey, uint32_t> startSetIndexes;
};
