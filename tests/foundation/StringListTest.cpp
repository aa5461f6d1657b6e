/*
 * Checks that a string list finds entries without regard to case and hands them out from the
 * front, with zero bytes inside an entry kept.
 */
#include "foundation/StringList.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TextBytes.h"

namespace {

TEST(StringListTest, FindsTextIgnoringCase) {
    StringList list;
    TextItem* first = list.AddString("Alpha");
    list.AddString("beta");
    // Equal to the first entry but for case, so FindText has two candidates and must return the
    // earlier one.
    TextItem* second = list.AddString("ALPHA");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetLast(), second);
    EXPECT_EQ(list.FindText("alpha"), first);
    EXPECT_STREQ(list.FindText("BETA")->GetText(), "beta");
    EXPECT_EQ(list.FindText("gamma"), nullptr);
}

TEST(StringListTest, TakeFirstTextKeepsEveryByte) {
    StringList list;
    // The bytes are set on the item with a length, so that the zero in the middle belongs to the
    // text.
    list.AddString("")->text.AssignBytes("a\0b", 3);
    list.AddString("next");
    TextString taken("old");
    ASSERT_TRUE(list.TakeFirstText(taken));
    EXPECT_EQ(Bytes(taken), std::string("a\0b", 3));
    ASSERT_TRUE(list.TakeFirstText(taken));
    EXPECT_STREQ(taken.GetText(), "next");
    // Taking from an empty list fails and also clears the text left from the take before.
    EXPECT_FALSE(list.TakeFirstText(taken));
    EXPECT_TRUE(taken.IsEmpty());
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
