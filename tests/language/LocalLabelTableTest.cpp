/*
 * Checks that the table keeps the value set for a level and label number, and gives -1 where
 * nothing was set.
 */
#include "language/LocalLabelTable.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalLabelTable, FindsEveryLabelOfManyLevels) {
    LocalLabelTable table;
    EXPECT_EQ(table.Find(1, 1), -1);
    // Enough levels to make the table grow several times, and label numbers beyond the few kept
    // side by side.
    for (int32_t level = 1; level <= 5000; ++level) {
        table.Set(level * 3, 1, level);
        table.Set(level * 3, 3, -level);
        table.Set(level * 3, 9, level + 1);
    }
    // Reading starts only after the last Set, so entries made before the table grew are checked
    // too. Levels are multiples of 3, which leaves level * 3 + 1 without an entry.
    for (int32_t level = 1; level <= 5000; ++level) {
        ASSERT_EQ(table.Find(level * 3, 1), level) << level;
        ASSERT_EQ(table.Find(level * 3, 3), -level) << level;
        ASSERT_EQ(table.Find(level * 3, 9), level + 1) << level;
        ASSERT_EQ(table.Find(level * 3, 2), -1) << level;
        ASSERT_EQ(table.Find(level * 3 + 1, 1), -1) << level;
    }
    EXPECT_EQ(table.Find(-4, 1), -1);
    EXPECT_EQ(table.Find(3, -1), -1);
}

TEST(LocalLabelTable, TheLaterOfTwoLabelsCountsAndClearForgetsAll) {
    LocalLabelTable table;
    table.Set(7, 2, 10);
    table.Set(7, 2, 20);
    table.Set(7, 40, 1);
    table.Set(7, 40, 2);
    EXPECT_EQ(table.Find(7, 2), 20);
    EXPECT_EQ(table.Find(7, 40), 2);
    table.Clear();
    EXPECT_EQ(table.Find(7, 2), -1);
    EXPECT_EQ(table.Find(7, 40), -1);
    // The table can be filled again after Clear, and 0 is a usable label number.
    table.Set(7, 0, 5);
    EXPECT_EQ(table.Find(7, 0), 5);
}

}  // namespace
