/*
 * Checks that %NAME% is replaced by the value of a set environment variable, that other text stays
 * as written, and that an oversized result raises an error.
 */
#include "platform/registry/EnvironmentExpansion.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/SystemError.h"

namespace platform {
namespace {

TEST(EnvironmentExpansionTest, ReplacesKnownNamesOnly) {
    setenv("FRELK_A", "alpha", 1);
    setenv("FRELK_EMPTY", "", 1);
    unsetenv("FRELK_UNSET");
    struct Case {
        const char* text;
        // The percent sign after an unknown name may open the next one: in "%FRELK_UNSET%FRELK_A%"
        // the second sign starts FRELK_A. Names are case-sensitive.
        const char* expected;
    } const cases[] = {
        {"%FRELK_A%", "alpha"},
        {"x%FRELK_A%%FRELK_A%y", "xalphaalphay"},
        {"[%FRELK_EMPTY%]", "[]"},
        {"%FRELK_UNSET%", "%FRELK_UNSET%"},
        {"%FRELK_UNSET%FRELK_A%", "%FRELK_UNSETalpha"},
        {"100% and 50%", "100% and 50%"},
        {"%%", "%%"},
        {"50%", "50%"},
        {"%frelk_a%", "%frelk_a%"},
        {"no variables", "no variables"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ExpandEnvironmentStrings(test.text), test.expected) << test.text;
    }
}

TEST(EnvironmentExpansionTest, BoundsTheResult) {
    setenv("FRELK_BIG", std::string(64 * 1024, 'b').c_str(), 1);
    std::string text;
    // A text of 187 characters would grow to 17 * 65536 = 1114112.
    for (int i = 0; i < 17; ++i) {
        text += "%FRELK_BIG%";
    }
    try {
        ExpandEnvironmentStrings(text);
        FAIL() << "no error";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.Code(), kErrorInsufficientBuffer);
    }
}

}  // namespace
}  // namespace platform
