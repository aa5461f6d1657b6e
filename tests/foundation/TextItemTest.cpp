/*
 * Checks that a text item can be made from text or a number, and that a null pointer counts as
 * empty text when it is built, changed or compared.
 */
#include "foundation/TextItem.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TextItemTest, ConstructsFromTextOrNumber) {
    EXPECT_STREQ(TextItem(static_cast<const char*>(nullptr)).GetText(), "");
    EXPECT_STREQ(TextItem("line").GetText(), "line");
    // A literal 0 could also stand for a null pointer, but the number constructor is the exact
    // match.
    EXPECT_STREQ(TextItem(0).GetText(), "0");
    EXPECT_STREQ(TextItem(-42).GetText(), "-42");
    EXPECT_STREQ(TextItem(INT32_MIN).GetText(), "-2147483648");
}

TEST(TextItemTest, EditsAndComparesItsLine) {
    TextItem item("Abc");
    EXPECT_TRUE(item.HasText("Abc"));
    EXPECT_FALSE(item.HasText("abc"));
    item.Append("de");
    // Null adds nothing, so the length stays at 3 + 2 = 5.
    item.Append(nullptr);
    EXPECT_EQ(item.GetLength(), 5);
    EXPECT_STREQ(item.GetText(), "Abcde");
    item.SetText(nullptr);
    EXPECT_TRUE(item.HasText(nullptr));
    EXPECT_TRUE(item.HasText(""));
}

}  // namespace
