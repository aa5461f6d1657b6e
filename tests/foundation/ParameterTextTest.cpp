/*
 * Fills numbered markers such as *1* in a text with the values given for them, and checks that a
 * marker's number is matched as a whole.
 */
#include "foundation/ParameterText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParameterTextTest, FillsTheMarkersOfTheGivenValues) {
    struct Case {
        const char* text;
        const char* p1;
        const char* p2;
        const char* expected;
    };
    // A null value leaves its marker standing, as *2* in the local label shows, while an empty
    // string replaces the marker with nothing.
    const Case cases[] = {
        {"Missing '*1*' operator", "x", nullptr, "Missing 'x' operator"},
        {"Label: <local-*1*/*2*>", "5", nullptr, "Label: <local-5/*2*>"},
        {"Push type *1* constant '*2*' on stack", "2", "abc",
         "Push type 2 constant 'abc' on stack"},
        {"*1* and *1*", "a", "b", "a and a"},
        {"no markers", "a", "b", "no markers"},
        {"*1*", "", nullptr, ""},
    };
    for (const Case& c : cases) {
        ParameterText text(c.text);
        EXPECT_STREQ(text.FillParameters(c.p1, c.p2).GetText(), c.expected) << c.text;
    }
}

TEST(ParameterTextTest, TenthMarkerIsNotTakenForTheFirst) {
    ParameterText text("*1*,*10*,*2*,*9*");
    EXPECT_STREQ(
        text.FillParameters("v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10").GetText(),
        "v1,v10,v2,v9");

    ParameterText only10("*10*");
    // Marker 10 begins with the digit 1 but is not marker 1, so nothing is replaced and the call
    // returns false.
    EXPECT_FALSE(only10.ReplaceParameter(1, "x"));
    EXPECT_TRUE(only10.ReplaceParameter(10, "x"));
    EXPECT_STREQ(only10.GetText(), "x");
}

}  // namespace
