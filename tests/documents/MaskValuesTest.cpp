#include <gtest/gtest.h>

#include "documents/templates/MaskValues.h"

namespace {

// Loops nest only so deep when read from source lines, so that a hostile value file cannot
// exhaust the stack of the walks over the values.
TEST(MaskValuesTest, RefusesLoopsNestedBeyondTheLimit) {
    MaskValues values;
    TextString error;
    for (int32_t depth = 0; depth < MaskValues::kMaxLoopDepth; ++depth) {
        ASSERT_TRUE(values.ReadSourceLine("LOOP L", error)) << error.GetText();
        ASSERT_TRUE(values.ReadSourceLine("NEW", error)) << error.GetText();
    }
    EXPECT_FALSE(values.ReadSourceLine(" LOOP deeper", error));
    EXPECT_STREQ(error, "Too deeply nested LOOP source line:  LOOP deeper");
    EXPECT_TRUE(values.ReadSourceLine("END", error));
    EXPECT_TRUE(values.ReadSourceLine("LOOP L", error));
}

TEST(MaskValuesTest, SourceTextRoundTripsEveryByteThatNeedsQuoting) {
    const TextString texts[] = {
        "", "plain42", "two words", "q\"uote", "back\\tslash", "tab\tlf\ncr\r", " padded "};
    for (const TextString& text : texts) {
        TextString written;
        MaskValues::AppendSourceText(written, text);
        TextString read(written);
        MaskValues::ReadSourceText(read);
        EXPECT_STREQ(read, text) << written.GetText();
    }
}

}  // namespace
