#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DocTestText.h"
#include "documents/DocContent.h"

using doctest::Build;
using doctest::Describe;

namespace {

std::string Checked(const std::string& text) {
    DocContent content;
    Build(content, text);
    content.Check();
    return Describe(content);
}

// Every mark has a partner of its kind on the right side of it, and partners point at each
// other.
void ExpectWellFormed(const DocContent& content) {
    for (const DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
        if (!e->IsStart() && !e->IsEnd()) {
            continue;
        }
        const DocElement* partner = e->GetPartner();
        ASSERT_NE(nullptr, partner) << Describe(content);
        EXPECT_EQ(e, partner->GetPartner());
        EXPECT_EQ(e->GetKind(), partner->GetKind());
        const DocElement* probe = e;
        while (probe != nullptr && probe != partner) {
            probe = e->IsStart() ? probe->Next() : probe->Previous();
        }
        EXPECT_EQ(partner, probe) << Describe(content);
    }
}

}  // namespace

TEST(DocCheckTest, RepairsMarks) {
    const struct {
        const char* input;
        const char* checked;
    } cases[] = {
        {"", ""},
        // unclosed ranges close at the end, the last opened first
        {"B x", "B x /B"},
        {"B x I y", "B x I y /I /B"},
        // stray ends go
        {"/B x", "x"},
        {"P x /P /P", "P x /P"},
        // kinds that do not nest with themselves
        {"P a P b", "P a /P P b /P"},
        {"H1 a H1 b /H1", "H1 a /H1 H1 b /H1"},
        {"H1 a H2 b /H2 /H1", "H1 a H2 b /H2 /H1"},
        // a headline interrupts a paragraph
        {"P a H1 h /H1 b /P", "P a /P H1 h /H1 P b /P"},
        // crossing ranges: ends only marks apart, starts only marks apart, the inner start
        // right before the outer end, text everywhere (left alone)
        {"B a I b /B /I", "B a I b /I /B"},
        {"B I a /B b /I", "I B a /B b /I"},
        {"B a I /B b /I", "B a /B I b /I"},
        {"B a I b /B c /I", "B a I b /B c /I"},
        {"B a U b I /B c /I d /U", "B a U b /B I c /I d /U"},
        // empty links take the next text
        {"A:x /A text", "A:x text /A"},
        {"L:b.htm /A", ""},
        // lists
        {"LI x /LI", "x"},
        {"OL B LI a /LI /B /OL", "OL B LI1o a /LI /B /OL"},
        {"OL /B LI a /LI /OL", "OL LI1o a /LI /OL"},
        {"OL LI a /LI UL LI n /LI LI m /LI /UL LI b /LI /OL OL LI c /LI /OL",
         "OL LI1o a /LI UL LI1 n /LI LI2 m /LI /UL LI2o b /LI /OL OL LI1o c /LI /OL"},
        // duplicate anchors and file marks
        {"A:x a /A A:x b /A A:y c /A", "A:x a /A b A:y c /A"},
        {"FM:f a FM:g b FM:f c", "FM:f a FM:g b c"},
        // empty ranges; one that empties only by this removal stays
        {"B /B x", "x"},
        {"I B /B /I", "I /I"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.checked, Checked(c.input)) << c.input;
    }
}

TEST(DocCheckTest, ReopenedParagraphIsLeftAligned) {
    DocContent content;
    content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kRight));
    Build(content, "a H1 h /H1 b");
    content.Check();
    ASSERT_EQ("P a /P H1 h /H1 P b /P", Describe(content));
    const DocElement* reopened = content.LastElement()->GetPartner();
    ASSERT_TRUE(reopened->IsStartOf(DocKind::kParagraph));
    EXPECT_NE(content.FirstElement(), reopened);
    EXPECT_EQ(DocParagraph::kLeft, static_cast<const DocParagraph*>(reopened)->GetAlignment());
    ExpectWellFormed(content);
}

TEST(DocCheckTest, HeadlinesTakeTheFirstAnchorOfTheirSection) {
    DocContent content;
    Build(content, "H1 h /H1 A:one a /A A:two b /A end H1 k /H1 c");
    content.Check();
    const auto* first = static_cast<const DocHeadline*>(content.FirstElement());
    EXPECT_STREQ("one", first->GetAnchorName());
    const auto* one = static_cast<const DocAnchor*>(content.FindAnchor("one"));
    const auto* two = static_cast<const DocAnchor*>(content.FindAnchor("two"));
    EXPECT_STREQ("", one->GetAlias());
    EXPECT_STREQ("one", two->GetAlias());
    EXPECT_STREQ("one", two->GetTopicName());
    const DocElement* second = content.LastElement()->Previous()->Previous()->Previous();
    ASSERT_TRUE(second->IsHeadlineStart());
    EXPECT_FALSE(static_cast<const DocHeadline*>(second)->HasAnchorName());
}

// A check after a change gives every anchor the alias its section gives it now.
TEST(DocCheckTest, AnAnchorThatLeadsItsSectionAfterAChangeLosesItsAlias) {
    DocContent content;
    Build(content, "H1 h /H1 A:one a /A A:two b /A");
    content.Check();
    DocElement* one = content.FindAnchor("one");
    ASSERT_NE(one, nullptr);
    const std::unique_ptr<DocElement> oneEnd = content.RemoveElement(one->GetPartner());
    const std::unique_ptr<DocElement> oneStart = content.RemoveElement(one);
    content.Check();
    const auto* two = static_cast<const DocAnchor*>(content.FindAnchor("two"));
    EXPECT_STREQ("", two->GetAlias());
    EXPECT_STREQ("two", static_cast<const DocHeadline*>(content.FirstElement())->GetAnchorName());
}

TEST(DocCheckTest, LinksToOwnFilesBecomeLocal) {
    DocContent content;
    content.SetFileName("main.htm");
    Build(content,
          "L:PART2.HTM go /A L:MAIN.HTM#sec here /A L:main.htm/sub.htm down /A "
          "L:main.htm\\deep.htm deeper /A L:main.html other /A FM:part2.htm intro");
    content.Check();
    EXPECT_EQ(
        "L:PART2.HTM go /A L:#sec here /A L:sub.htm down /A L:deep.htm deeper /A "
        "L:main.html other /A FM:part2.htm intro",
        Describe(content));

    // A document read from a variable has an empty file name, which no link names.
    DocContent unnamed;
    unnamed.SetFileName("");
    Build(unnamed, "L:/abs/y.htm x /A");
    unnamed.Check();
    EXPECT_EQ("L:/abs/y.htm x /A", Describe(unnamed));

    // After a merge, a link added to the merged file leads to that file's part, its first
    // text wrapped in a new anchor.
    DocContent merged;
    merged.SetFileName("main.htm");
    Build(merged, "top");
    DocContent part;
    part.SetFileName("part2.htm");
    Build(part, "intro");
    merged.Append(part);
    merged.AddHypertext("go", "", "PART2.HTM");
    merged.Check();
    EXPECT_EQ("top FM:part2.htm A:anchor_1 intro /A L:#anchor_1 go /A", Describe(merged));
    ExpectWellFormed(merged);
}

TEST(DocCheckTest, RandomDocumentsComeOutWellFormed) {
    const std::vector<std::string> words = {"B",    "/B",  "I",   "/I",   "P",       "/P", "H1",
                                            "/H1",  "H2",  "/H2", "OL",   "/OL",     "UL", "/UL",
                                            "LI",   "/LI", "A:x", "A:y",  "L:f.htm", "/A", "PRE",
                                            "/PRE", "BR",  "HR",  "FM:f", "t",       "u"};
    std::mt19937 random(31);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) {
            text += words[random() % words.size()] + " ";
        }
        DocContent content;
        content.SetFileName("f.htm");
        Build(content, text);
        content.Check();
        ExpectWellFormed(content);
        content.Check();
        ExpectWellFormed(content);
        if (HasFailure()) {
            FAIL() << text;
        }
    }
}
