#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The steps of a program's local labels, found by level number and local number while the
// program runs. Few of the many levels of a program hold labels, so the levels that do are
// kept in an open-addressing table, and each such level's first few labels side by side: a
// jump costs a probe or two and no allocation.
class LocalLabelTable {
public:
    void Clear();
    // Of two labels with the same numbers, the later one counts.
    void Set(int32_t levelNumber, int32_t localNumber, int32_t step);
    // The step of the label, or -1. Every jump of a running program asks, so the common case
    // is inline.
    int32_t Find(int32_t levelNumber, int32_t localNumber) const {
        if (localNumber < 0 || localNumber >= kDirectLabels) {
            return FindOther(levelNumber, localNumber);
        }
        if (levels.empty()) {
            return -1;
        }
        const Level& level = levels[PlaceOf(levelNumber)];
        return level.block == 0 ? -1
                                : blocks[level.block - 1][static_cast<std::size_t>(localNumber)];
    }

private:
    static constexpr int32_t kDirectLabels = 4;
    struct Level {
        int32_t number = 0;
        // Index of the level's labels in blocks plus one; 0 marks a free place.
        uint32_t block = 0;
    };

    std::size_t PlaceOf(int32_t levelNumber) const {
        // Fibonacci hashing spreads the consecutive level numbers over the table.
        constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ULL;
        const std::size_t mask = levels.size() - 1;
        std::size_t place =
            static_cast<std::size_t>((static_cast<uint32_t>(levelNumber) * kGoldenRatio) >> 32) &
            mask;
        while (levels[place].block != 0 && levels[place].number != levelNumber) {
            place = (place + 1) & mask;
        }
        return place;
    }
    int32_t FindOther(int32_t levelNumber, int32_t localNumber) const;
    void Grow();

    std::vector<Level> levels;  // a power of two in size, at most half used
    std::size_t levelCount = 0;
    std::vector<std::array<int32_t, kDirectLabels>> blocks;
    // Labels numbered outside the direct ones, by level and number.
    std::unordered_map<uint64_t, int32_t> otherLabels;
};
