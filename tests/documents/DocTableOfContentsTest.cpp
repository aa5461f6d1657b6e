#include <gtest/gtest.h>

#include "DocTestText.h"
#include "documents/DocContent.h"
#include "documents/DocEntry.h"

using doctest::Build;
using doctest::Describe;

namespace {

const char kOutline[] = "H1 top /H1 body H2 a /H2 H3 b /H3 H2 c /H2 H1 d /H1";

std::string Contents(const std::string& text, const DocContentsOptions& options,
                     const char* label = "") {
    DocContent content;
    Build(content, text);
    content.BuildContents(label, options);
    return Describe(content);
}

DocContentsOptions Options(bool top, bool every, bool all, bool current, bool sub) {
    DocContentsOptions options;
    options.top = top;
    options.every = every;
    options.all = all;
    options.current = current;
    options.sub = sub;
    return options;
}

::testing::AssertionResult StartsWith(const std::string& prefix, const std::string& text) {
    if (text.rfind(prefix, 0) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\n  " << text << "\ndoes not start with\n  " << prefix;
}

}  // namespace

TEST(DocTableOfContentsTest, TopListsTheNextLevelOfTheFirstHeadline) {
    EXPECT_EQ(
        "H1 top /H1 DIR P B L:#anchor_1 a /B /A BR B L:#anchor_2 c /B /A /P /DIR body "
        "H2 A:anchor_1 a /A /H2 H3 b /H3 H2 A:anchor_2 c /A /H2 H1 d /H1",
        Contents(kOutline, Options(true, false, false, false, false)));
    // With SUB the deeper headline is listed too, one level deeper and so not emphasised.
    EXPECT_TRUE(StartsWith(
        "H1 top /H1 DIR P B L:#anchor_1 a /B /A BR L:#anchor_2 b /A BR B L:#anchor_3 c /B /A "
        "/P /DIR body",
        Contents(kOutline, Options(true, false, false, false, true))));
    // An entry joins the words of its headline.
    EXPECT_TRUE(StartsWith(
        "H1 top /H1 DIR P B L:#anchor_1 two words /B /A /P /DIR",
        Contents("H1 top /H1 H2 two words /H2", Options(true, false, false, false, false))));
}

TEST(DocTableOfContentsTest, WithoutTopTheBlockEndsTheSectionText) {
    // The section ends at the next headline of any level.
    EXPECT_TRUE(
        StartsWith("H1 top /H1 body DIR P B L:#anchor_1 a /B /A BR B L:#anchor_2 c /B /A /P /DIR "
                   "H2 A:anchor_1",
                   Contents(kOutline, Options(false, false, false, false, false))));
    EXPECT_TRUE(StartsWith(
        "H1 top /H1 B body /B DIR P",
        Contents("H1 top /H1 B body /B H2 a /H2", Options(false, false, false, false, false))));
    // A section without text places the block at the end of the document, where the search
    // for headlines after it finds none: no block.
    EXPECT_EQ("H1 top /H1 H2 a /H2",
              Contents("H1 top /H1 H2 a /H2", Options(false, false, false, false, false)));
    // A section whose text ends the document has no headlines after it to list.
    EXPECT_EQ("H1 top /H1 body",
              Contents("H1 top /H1 body", Options(false, false, false, false, false)));
}

TEST(DocTableOfContentsTest, EveryHeadlineGetsABlockOfItsSubHeadlines) {
    EXPECT_EQ(
        "H1 x /H1 DIR P B L:#anchor_1 y /B /A BR B L:#anchor_2 z /B /A /P /DIR "
        "H2 A:anchor_1 y /A /H2 H2 A:anchor_2 z /A /H2 DIR P B L:#anchor_3 w /B /A /P /DIR "
        "H3 A:anchor_3 w /A /H3",
        Contents("H1 x /H1 H2 y /H2 H2 z /H2 H3 w /H3", Options(true, true, false, false, false)));
    EXPECT_EQ("H1 x /H1 H1 y /H1",
              Contents("H1 x /H1 H1 y /H1", Options(true, true, false, false, false)));
}

TEST(DocTableOfContentsTest, AllAndCurrent) {
    const char outline[] = "H1 a /H1 H2 a1 /H2 H1 b /H1 H1 c /H1";
    const auto links = [](const std::string& text) {
        std::string found;
        for (size_t at = text.find("L:#"); at != std::string::npos; at = text.find("L:#", at + 1)) {
            const size_t word = text.find(' ', at) + 1;
            found += text.substr(word, text.find(' ', word) - word) + " ";
        }
        return found;
    };
    EXPECT_EQ("a1 b c ", links(Contents(outline, Options(true, false, true, false, false))));
    EXPECT_EQ("a a1 b c ", links(Contents(outline, Options(true, false, true, true, false))));
    EXPECT_EQ("a b c ", links(Contents(outline, Options(true, false, false, true, false))));
    EXPECT_EQ("a a1 b c ", links(Contents(outline, Options(true, false, false, true, true))));
}

TEST(DocTableOfContentsTest, EmphasisFollowsTheLevelBelowTheFirstListed) {
    EXPECT_TRUE(StartsWith(
        "H1 t /H1 DIR P B L:#anchor_1 a /B /A BR L:#anchor_2 b /A BR I L:#anchor_3 c /I /A "
        "BR B L:#anchor_4 d /B /A /P /DIR",
        Contents("H1 t /H1 H2 a /H2 H3 b /H3 H4 c /H4 H2 d /H2",
                 Options(true, false, false, false, true))));
}

TEST(DocTableOfContentsTest, ExistingAnchorsAndLabel) {
    EXPECT_EQ("H1 t /H1 P I Inhalt /I /P DIR P B L:#sec a /B /A /P /DIR A:sec /A B H2 a /H2 /B",
              Contents("H1 t /H1 A:sec /A B H2 a /H2 /B", Options(true, false, false, false, false),
                       "Inhalt"));
    DocEntry entry("doc");
    Build(entry.Content(), "H1 t /H1 H2 a /H2");
    entry.BuildContents("", false, false, true, false, false);
    // The check pass straightens the emphasis and link marks that the block crosses.
    entry.Content().Check();
    EXPECT_EQ("H1 t /H1 DIR P B L:#anchor_1 a /A /B /P /DIR H2 A:anchor_1 a /A /H2",
              Describe(entry.Content()));
}

// A new anchor goes around the headline's first text, where the next block that lists the
// headline finds it again.
TEST(DocTableOfContentsTest, NewAnchorsSurroundTheFirstTextOnce) {
    EXPECT_EQ(
        "H1 B A:anchor_1 x /A /B /H1 DIR P B L:#anchor_1 x /B /A BR L:#anchor_2 y /A /P /DIR "
        "H2 A:anchor_2 y /A /H2 DIR P B L:#anchor_1 x /B /A BR L:#anchor_2 y /A /P /DIR",
        Contents("H1 B x /B /H1 H2 y /H2", Options(true, true, true, true, false)));
}
