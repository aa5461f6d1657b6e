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

// Only texts of ASCII letters and digits are saved bare; the bytes just outside each range
// need quotes.
TEST(MaskValuesTest, SourceTextIsQuotedUnlessMadeOfLettersAndDigits) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {{"AZaz09", "AZaz09"}, {"Zz9", "Zz9"},   {"a@", "\"a@\""},
                 {"a[", "\"a[\""},     {"`", "\"`\""},   {"a{", "\"a{\""},
                 {"/", "\"/\""},       {"9:", "\"9:\""}, {"a_b", "\"a_b\""}};
    for (const auto& c : cases) {
        TextString written;
        MaskValues::AppendSourceText(written, c.text);
        EXPECT_STREQ(written, c.written) << c.text;
    }
}

// Names are saved like values, in quotes when they hold more than letters and digits, so a
// name holding ":" loads back whole.
TEST(MaskValuesTest, AssignmentLinesSplitAfterAQuotedName) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"A:B", "x: y"}, {"PLAIN", "1:2"}, {"Q\"1:\"", ""}};
    for (const auto& c : cases) {
        TextString line;
        MaskValues::AppendSourceText(line, c.name);
        line.Append(": ");
        MaskValues::AppendSourceText(line, c.value);
        MaskValues values;
        TextString error;
        ASSERT_TRUE(values.ReadSourceLine(line, error)) << line.GetText();
        values.RecomputePatterns("<", ">");
        TextString text("<");
        text.Append(c.name);
        text.Append(">");
        values.SubstituteGlobals(text);
        EXPECT_STREQ(text, c.value) << line.GetText();
    }
    MaskValues values;
    TextString error;
    EXPECT_TRUE(values.ReadSourceLine("\"OPEN: x", error));
    values.RecomputePatterns("<", ">");
    TextString text("<OPEN>");
    values.SubstituteGlobals(text);
    EXPECT_STREQ(text, "x");
}

}  // namespace
