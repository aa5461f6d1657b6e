/*
 * Runs a table of sample lines through SplitCommandLine and compares each result with the expected
 * words, including blank lines, quoted parts joined to plain text and a quote left open.
 */
#include "platform/process/CommandLineWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLineWordsTest, SplitsAtBlanksOutsideQuotes) {
    struct Case {
        const char* line;
        Words expected;
    } const cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"sh -c x", {"sh", "-c", "x"}},
        {"  a\t\tb  ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"a \"\"quoted\"\" b\"", {"a \"quoted\" b"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"open to the end", {"open to the end"}},
        {"c:\\dir\\ \"d\\\"", {"c:\\dir\\", "d\\"}},
        {"\"tab\there\"", {"tab\there"}},
    };
    for (const Case& test : cases) {
        // The line is added to the message because the loop would otherwise not show which case
        // failed.
        EXPECT_EQ(SplitCommandLine(test.line), test.expected) << test.line;
    }
}

}  // namespace
}  // namespace platform
