/*
 * Grows the tables of a grammar while it is read and linked, and keeps indexes beside them that
 * find an equal text, literal or start set again. Literals enter the slots prefix by prefix,
 * through the lookups that SyntaxTable offers on a view of the current vectors. The Add methods
 * only append, so an index or offset they return holds until the tables are cleared or assigned.
 */
#include "language/SyntaxTableBuffer.h"

#include <algorithm>

namespace {

constexpr std::size_t kMinimumLiteralSlots = 16;

}  // namespace

SyntaxTableBuffer::SyntaxTableBuffer() {
    Clear();
}

SyntaxTable SyntaxTableBuffer::View() const {
    return SyntaxTable{rules,     alternatives, elements,     literals,
                       startSets, literalWords, literalSlots, texts};
}

void SyntaxTableBuffer::Clear() {
    rules.clear();
    alternatives.clear();
    elements.clear();
    literals.clear();
    literalSlots.clear();
    literalTextCount = 0;
    // Offset 0 holds the empty text as a lone zero byte, so the first text added lands at offset
    // 1.
    texts.assign(1, '\0');
    textOffsets.clear();
    textOffsets.emplace("", 0);
    ClearStartSets();
}

void SyntaxTableBuffer::Assign(const SyntaxTable& table) {
    rules.assign(table.rules.begin(), table.rules.end());
    alternatives.assign(table.alternatives.begin(), table.alternatives.end());
    elements.assign(table.elements.begin(), table.elements.end());
    literals.assign(table.literals.begin(), table.literals.end());
    literalSlots.assign(table.literalSlots.begin(), table.literalSlots.end());
    // The slots are copied as they stand, so the count that decides when they must grow is taken
    // from them.
    literalTextCount = static_cast<std::size_t>(std::count_if(
        literalSlots.begin(), literalSlots.end(),
        [](const SyntaxLiteralSlot& slot) { return slot.literal != SyntaxLiteralSlot::kEmpty; }));
    texts.assign(table.texts);
    textOffsets.clear();
    // Each text must end in a zero byte: without the last one, find would give npos and end + 1
    // would wrap to 0, starting the walk over.
    for (std::size_t offset = 0; offset < texts.size();) {
        const std::size_t end = texts.find('\0', offset);
        textOffsets.emplace(texts.substr(offset, end - offset), static_cast<uint32_t>(offset));
        offset = end + 1;
    }
    startSets.assign(table.startSets.begin(), table.startSets.end());
    literalWords.assign(table.literalWords.begin(), table.literalWords.end());
    startSetIndexes.clear();
    for (std::size_t index = 0; index < startSets.size(); ++index) {
        const SyntaxStartSet& set = startSets[index];
        const auto words = literalWords.begin() + set.words;
        // The key holds the words themselves, not their place, so that AddStartSet recognises a
        // copied set.
        startSetIndexes.emplace(
            StartSetKey{set.tokenKinds, set.firstWord, {words, words + set.wordCount}},
            static_cast<uint32_t>(index));
    }
}

uint32_t SyntaxTableBuffer::AddText(std::string_view text) {
    // The offset offered is the present end of the texts, where a new text is then appended; a
    // known text keeps the offset it has.
    const auto [entry, added] =
        textOffsets.try_emplace(std::string(text), static_cast<uint32_t>(texts.size()));
    if (added) {
        texts.append(text);
        texts.push_back('\0');
    }
    return entry->second;
}

uint32_t SyntaxTableBuffer::AddLiteral(std::string_view text) {
    const uint32_t found = View().FindLiteral(text);
    if (found != kNoLiteral) {
        return found;
    }
    const auto literal = static_cast<uint32_t>(literals.size());
    // The literal must be in its table before any prefix is inserted, because InsertLiteralText
    // reads the text back from there.
    literals.push_back(SyntaxLiteral{AddText(text), static_cast<uint32_t>(text.size())});
    std::size_t count = std::max(literalSlots.size(), kMinimumLiteralSlots);
    // Counts every prefix as new, which is the worst case, and keeps at least half the slots
    // empty: with 5 prefixes held in 16 slots, a literal of 4 characters gives 18, so the count
    // becomes 32.
    while ((literalTextCount + text.size()) * 2 > count) {
        count *= 2;
    }
    // This also holds for the first literal, when there are no slots yet. Resizing inserts the new
    // literal with the rest.
    if (count != literalSlots.size()) {
        ResizeLiteralSlots(count);
        return literal;
    }
    for (std::size_t length = 1; length <= text.size(); ++length) {
        InsertLiteralText(literal, length);
    }
    return literal;
}

// Holds the prefix of the literal of the length; a literal's whole text takes the slot of its
// text over from a longer literal that begins with it.
void SyntaxTableBuffer::InsertLiteralText(uint32_t literal, std::size_t length) {
    const SyntaxTable view = View();
    const std::string_view text = view.LiteralText(literal).substr(0, length);
    SyntaxLiteralSlot& slot = literalSlots[view.SlotOf(text)];
    if (slot.literal == SyntaxLiteralSlot::kEmpty) {
        slot = SyntaxLiteralSlot{literal, static_cast<uint32_t>(length)};
        ++literalTextCount;
    } else if (length == literals[literal].length) {
        // If <= came first, it holds the slot of < as its prefix; adding < as a literal points
        // that slot at <. The length already fits, and the text is already counted.
        slot.literal = literal;
    }
}

// Holds every literal's prefixes again, literal by literal and shortest first, so that the slots
// depend only on the literals and their order.
void SyntaxTableBuffer::ResizeLiteralSlots(std::size_t count) {
    literalSlots.assign(count, SyntaxLiteralSlot{});
    // InsertLiteralText counts each prefix again as it places it.
    literalTextCount = 0;
    for (uint32_t literal = 0; literal < literals.size(); ++literal) {
        for (std::size_t length = 1; length <= literals[literal].length; ++length) {
            InsertLiteralText(literal, length);
        }
    }
}

void SyntaxTableBuffer::ClearStartSets() {
    // Set 0 must be the empty set, since rules, alternatives and elements name it by default until
    // linked.
    startSets.assign(1, SyntaxStartSet{});
    literalWords.clear();
    startSetIndexes.clear();
    startSetIndexes.emplace(StartSetKey{0, 0, {}}, 0);
}

uint32_t SyntaxTableBuffer::AddStartSet(uint8_t tokenKinds, uint32_t firstWord,
                                        std::span<const uint64_t> bits) {
    const auto isSet = [](uint64_t word) { return word != 0; };
    const auto first = std::find_if(bits.begin(), bits.end(), isSet);
    // The base of the reverse hit lies one past the last nonzero word. When no word is nonzero, it
    // is the beginning, and the test below fails.
    const auto last = std::find_if(bits.rbegin(), bits.rend(), isSet).base();
    StartSetKey key{tokenKinds, 0, {}};
    if (first < last) {
        // Zero words at both ends are left out so that equal sets get equal keys: words 0, 5, 0
        // from firstWord 2 become the single word 5 with firstWord 3.
        key.firstWord = firstWord + static_cast<uint32_t>(first - bits.begin());
        key.words.assign(first, last);
    }
    const auto [entry, added] =
        startSetIndexes.try_emplace(std::move(key), static_cast<uint32_t>(startSets.size()));
    if (added) {
        // The local key has been moved into the map, so its words are read from there.
        const StartSetKey& stored = entry->first;
        // The size of literalWords is taken before the append below, as that is where this set's
        // words will start.
        startSets.push_back(SyntaxStartSet{tokenKinds, stored.firstWord,
                                           static_cast<uint32_t>(stored.words.size()),
                                           static_cast<uint32_t>(literalWords.size())});
        literalWords.insert(literalWords.end(), stored.words.begin(), stored.words.end());
    }
    return entry->second;
}
