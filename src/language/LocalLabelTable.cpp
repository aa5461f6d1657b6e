/*
 * Records label steps for Find. Local numbers 0 to 3 go into a block for their level, reached
 * through the hashed table of levels; other numbers go into a map. Set makes a level's block at
 * its first direct label.
 */
#include "language/LocalLabelTable.h"

namespace {

constexpr std::size_t kFirstSize = 64;

// The casts to uint32_t stop a negative local number from spreading its sign into the level's
// half: level 1, local -1 gives 0x00000001FFFFFFFF.
uint64_t LabelKey(int32_t levelNumber, int32_t localNumber) {
    return (uint64_t{static_cast<uint32_t>(levelNumber)} << 32) |
           static_cast<uint32_t>(localNumber);
}

}  // namespace

void LocalLabelTable::Clear() {
    levels.clear();
    levelCount = 0;
    blocks.clear();
    otherLabels.clear();
}

void LocalLabelTable::Grow() {
    std::vector<Level> old = std::move(levels);
    levels.assign(old.empty() ? kFirstSize : old.size() * 2, Level{});
    for (const Level& level : old) {
        if (level.block != 0) {
            // A level's place depends on the table size, so each is placed anew; its block index
            // stays valid.
            levels[PlaceOf(level.number)] = level;
        }
    }
}

void LocalLabelTable::Set(int32_t levelNumber, int32_t localNumber, int32_t step) {
    if (localNumber < 0 || localNumber >= kDirectLabels) {
        otherLabels[LabelKey(levelNumber, localNumber)] = step;
        return;
    }
    // A free place must remain or PlaceOf would probe forever: with 32 of 64 places used, the
    // table doubles to 128 first.
    if ((levelCount + 1) * 2 > levels.size()) {
        Grow();
    }
    Level& level = levels[PlaceOf(levelNumber)];
    if (level.block == 0) {
        // The -1 makes Find report the level's unset labels as missing.
        blocks.emplace_back().fill(-1);
        level.number = levelNumber;
        level.block = static_cast<uint32_t>(blocks.size());
        ++levelCount;
    }
    blocks[level.block - 1][static_cast<std::size_t>(localNumber)] = step;
}

int32_t LocalLabelTable::FindOther(int32_t levelNumber, int32_t localNumber) const {
    const auto found = otherLabels.find(LabelKey(levelNumber, localNumber));
    return found == otherLabels.end() ? -1 : found->second;
}
