/*
 * Checks how a command line is cut into words by comparing the complete word list of each sample,
 * and that a line with too many words raises a SystemError.
 */
#include "platform/services/CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/SystemError.h"

namespace platform {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

TEST(CommandLineTest, SplitsOnBlanksOutsideQuotes) {
    EXPECT_THAT(SplitCommandLine("\"/opt/my dir/Frelk\" -b -f \"/tmp/a b\" @\"x.frk\""),
                ElementsAre("/opt/my dir/Frelk", "-b", "-f", "/tmp/a b", "@x.frk"));
    EXPECT_THAT(SplitCommandLine("  a\t\tb  "), ElementsAre("a", "b"));
    EXPECT_THAT(SplitCommandLine("a \"\" b"), ElementsAre("a", "", "b"));
    EXPECT_THAT(SplitCommandLine("\"unterminated quote"), ElementsAre("unterminated quote"));
    EXPECT_THAT(SplitCommandLine(""), ElementsAre());
}

TEST(CommandLineTest, TwoQuotesInAQuotedPartStandForOne) {
    EXPECT_THAT(SplitCommandLine("\"a \"\"quoted\"\" b\" x\"y z\"w"),
                ElementsAre("a \"quoted\" b", "xy zw"));
    // Of four quotes the outer two delimit and the inner pair gives one quote; six leave two.
    EXPECT_THAT(SplitCommandLine("\"\"\"\" \"\"\"\"\"\""), ElementsAre("\"", "\"\""));
    // A backslash is an ordinary character, so it does not escape the quote after it.
    EXPECT_THAT(SplitCommandLine("c:\\dir\\ \"d\\\""), ElementsAre("c:\\dir\\", "d\\"));
}

TEST(CommandLineTest, BoundsTheWordCount) {
    std::string line;
    for (size_t i = 0; i < kMaxCommandLineWords + 1; ++i) {
        line += "w ";
    }
    EXPECT_THROW(SplitCommandLine(line), SystemError);
    // Each word takes two characters, so this cuts off exactly the one word above the limit.
    line.resize(2 * kMaxCommandLineWords);
    EXPECT_THAT(SplitCommandLine(line),
                ElementsAreArray(std::vector<std::string>(kMaxCommandLineWords, "w")));
}

}  // namespace
}  // namespace platform
