/*
 * Looks texts up in the hash table of literal prefixes. Both questions go through SlotOf, which
 * probes slot by slot from the text's hash; FindLiteral then insists on a whole literal, while a
 * filled slot is enough for IsLiteralPrefix.
 */
#include "language/SyntaxTable.h"

uint32_t SyntaxTable::HashText(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const char character : text) {
        hash = (hash ^ static_cast<uint8_t>(character)) * 16777619u;
    }
    return hash;
}

std::size_t SyntaxTable::SlotOf(std::string_view text) const {
    const std::size_t mask = literalSlots.size() - 1;
    std::size_t index = HashText(text) & mask;
    for (;;) {
        const SyntaxLiteralSlot& slot = literalSlots[index];
        if (slot.literal == SyntaxLiteralSlot::kEmpty ||
            (slot.length == text.size() &&
             texts.substr(literals[slot.literal].text, slot.length) == text)) {
            return index;
        }
        // A text that is not held ends the search only at an empty slot, so the table must never
        // fill up.
        index = (index + 1) & mask;
    }
}

uint32_t SyntaxTable::FindLiteral(std::string_view text) const {
    if (literalSlots.empty()) {
        return kNoLiteral;
    }
    const SyntaxLiteralSlot& slot = literalSlots[SlotOf(text)];
    // If SELECT is the only literal, SEL finds a slot of length 3 whose literal has length 6, so
    // it is only a prefix.
    if (slot.literal == SyntaxLiteralSlot::kEmpty || literals[slot.literal].length != slot.length) {
        return kNoLiteral;
    }
    return slot.literal;
}

bool SyntaxTable::IsLiteralPrefix(std::string_view text) const {
    return !literalSlots.empty() && literalSlots[SlotOf(text)].literal != SyntaxLiteralSlot::kEmpty;
}
