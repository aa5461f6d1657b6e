/*
 * Checks conversion between UTF-8 and a UTF-16 holder, including when its text pointer is null.
 */
#include "foundation/WideText.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/TextString.h"

namespace {

TEST(WideText, AssignConvertsUtf8) {
    WideText wide;
    EXPECT_EQ(nullptr, wide.GetText());
    EXPECT_EQ(0, wide.GetLength());
    wide.Assign("a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(std::u16string(u"a\u00E9\U0001F600"), wide.GetText());
    // Lengths count UTF-16 units: 1 + 1 + 2 for the surrogate pair.
    EXPECT_EQ(4, wide.GetLength());
    wide.Assign("abcdef", 3);
    EXPECT_EQ(std::u16string(u"abc"), wide.GetText());
    wide.Assign("");
    // An empty UTF-8 text still gives a readable buffer, whereas AssignWide with an empty text
    // leaves null.
    ASSERT_NE(nullptr, wide.GetText());
    EXPECT_EQ(0, wide.GetLength());
    wide.Assign(nullptr);
    EXPECT_EQ(nullptr, wide.GetText());
}

TEST(WideText, AssignWideAndBackToText) {
    WideText wide;
    wide.AssignWide(u"x\u20ACy");
    EXPECT_EQ(3, wide.GetLength());
    TextString out("stale");
    wide.ToTextString(out);
    EXPECT_STREQ("x\xE2\x82\xACy", out.GetText());

    wide.AssignWide(u"");
    EXPECT_EQ(nullptr, wide.GetText());
    wide.ToTextString(out);
    EXPECT_TRUE(out.IsEmpty());
    wide.AssignWide(nullptr);
    EXPECT_EQ(nullptr, wide.GetText());
}

}  // namespace
