/*
 * Builds document element lists through DocContent's Add calls and checks the marks, titles and
 * file names that come out. A typical test fills a fresh DocContent, then compares either the flat
 * text that Describe makes of the whole list or one mark reached from its first or last element.
 * Fonts, anchors, headlines, list items, paragraphs and texts are also made on their own, to check
 * setters, copies and end marks without a list around them. The table tests make new objects for
 * each row, so nothing carries over between rows.
 */
#include "documents/DocContent.h"

#include <gtest/gtest.h>

#include "DocTestText.h"
#include "documents/DocFileName.h"

using doctest::Describe;

TEST(DocContentTest, TextAndHeadlineBuilding) {
    DocContent content;
    content.AddText("");
    content.AddText(nullptr);
    EXPECT_EQ(0, content.ElementCount());
    // Unlike an empty text, an empty headline still leaves its start and end marks in the list.
    content.AddHeadline(2, "");
    EXPECT_EQ("H2  /H2", Describe(content));
    // The literal holds a backslash and the letter n as two characters; AddText turns them into
    // one line feed.
    content.AddText("a\\nb");
    EXPECT_STREQ("a\nb", content.LastElement()->GetText());
}

TEST(DocContentTest, HeadlineLevelIsClamped) {
    const struct {
        int32_t level;
        // The kind is the level plus 3, after the level is brought into 1 to 9: -5 counts as 1 and
        // gives 4, 12 counts as 9 and gives 12.
        int32_t kind;
    } cases[] = {{-5, 4}, {0, 4}, {1, 4}, {9, 12}, {12, 12}};
    for (const auto& c : cases) {
        DocContent content;
        content.AddHeadline(c.level, "t");
        EXPECT_EQ(c.kind, content.FirstElement()->GetKind()) << c.level;
        EXPECT_EQ(c.kind, content.LastElement()->GetKind()) << c.level;
        EXPECT_TRUE(content.LastElement()->IsEnd());
    }
}

TEST(DocContentTest, ColourTexts) {
    const struct {
        // Red, green and blue are packed from the high byte down. A longer number keeps its
        // leading hex digits, not its low 24 bits: 0x1234567 gives 123456, where a mask would give
        // 234567.
        int32_t number;
        const char* text;
        int32_t red, green, blue;
    } cases[] = {
        {255, "0000FF", 0, 0, 255},
        {0x123456, "123456", 0x12, 0x34, 0x56},
        {0x1234567, "123456", 0x12, 0x34, 0x56},  // only the first six digits count
        {-1, "FFFFFF", 255, 255, 255},
    };
    for (const auto& c : cases) {
        DocContent content;
        content.AddColor(c.number);
        const auto& font = static_cast<const DocFont&>(*content.FirstElement());
        EXPECT_STREQ(c.text, font.GetColorText()) << c.number;
        EXPECT_TRUE(font.IsColorSet());
        EXPECT_FALSE(font.IsSizeSet());
        EXPECT_EQ(c.red, font.GetRed());
        EXPECT_EQ(c.green, font.GetGreen());
        EXPECT_EQ(c.blue, font.GetBlue());
    }
    DocFont font(DocRole::kStart);
    EXPECT_STREQ("000000", font.GetColorText());
    // The text is read in pairs for red, green and blue. A lone digit is the low one of its pair,
    // so f becomes 0F, and missing pairs become 00.
    font.SetColorText("f");
    EXPECT_STREQ("0F0000", font.GetColorText());
    // Characters that are no hex digits count as zero: zz gives red 00, and 80 lands in green.
    font.SetColorText("zz80");
    EXPECT_STREQ("008000", font.GetColorText());
    // Each part is held within 0 to 255: 300 becomes FF, -4 becomes 00 and 16 is 10 in hex.
    font.SetColor(300, -4, 16);
    EXPECT_STREQ("FF0010", font.GetColorText());
}

TEST(DocContentTest, SizesAreClampedTighterForStatementsThanForReaders) {
    // AddSize keeps sizes within 1 to 6.
    const struct { int32_t size, stored; } cases[] = {{0, 1}, {3, 3}, {6, 6}, {7, 6}, {100, 6}};
    for (const auto& c : cases) {
        DocContent content;
        content.AddSize(c.size);
        const auto& font = static_cast<const DocFont&>(*content.FirstElement());
        EXPECT_TRUE(font.IsSizeSet());
        EXPECT_EQ(c.stored, font.GetSize()) << c.size;
    }
    // Set directly, a font accepts 7, which AddSize would lower to 6; after 9 it still holds 7.
    DocFont font(DocRole::kStart);
    font.SetSize(7);
    EXPECT_EQ(7, font.GetSize());
    font.SetSize(9);
    EXPECT_EQ(7, font.GetSize());
}

TEST(DocContentTest, AnchorsLinksAndFonts) {
    DocContent content;
    content.AddAnchor("top");
    // The arguments are the shown text, the topic and the file; a topic without a file becomes a
    // link within the document, described as #sec.
    content.AddHypertext("go", "sec", "");
    content.AddHypertext("there", "", "b.htm");
    content.AddFont("Arial");
    content.AddFontEnd();
    EXPECT_EQ("A:top /A L:#sec go /A L:b.htm there /A FONT /FONT", Describe(content));
    // The last element is the font's end mark, so the start mark that carries the face is the one
    // before it.
    const auto& face = static_cast<const DocFont&>(*content.LastElement()->Previous());
    EXPECT_STREQ("Arial", face.GetFace());
    EXPECT_TRUE(face.HasFace());
}

TEST(DocContentTest, AnchorKeepsItsFirstName) {
    DocAnchor anchor(DocRole::kStart);
    EXPECT_STREQ("", anchor.GetTopicName());
    anchor.SetName("intro");
    // A second name changes the topic name but not the first name; an alias then takes precedence
    // over both.
    anchor.SetName("intro_1");
    EXPECT_STREQ("intro", anchor.GetFirstName());
    EXPECT_STREQ("intro_1", anchor.GetTopicName());
    anchor.SetAlias("top");
    EXPECT_STREQ("top", anchor.GetTopicName());
}

TEST(DocContentTest, ClonesAndEndMarks) {
    DocHeadline headline(3, DocRole::kStart);
    headline.SetAnchorName("sec");
    auto headlineCopy = headline.Clone();
    EXPECT_EQ(6, headlineCopy->GetKind());
    // A copied headline keeps its level (3 plus 3 gives kind 6) but drops the anchor name, while a
    // copied list item below keeps its number and order.
    EXPECT_FALSE(static_cast<DocHeadline&>(*headlineCopy).HasAnchorName());
    auto headlineEnd = headline.MakeEndMark();
    EXPECT_EQ(6, headlineEnd->GetKind());
    EXPECT_TRUE(headlineEnd->IsEnd());

    DocListItem item(DocRole::kStart);
    item.SetNumber(4);
    item.SetOrdered(true);
    auto itemCopy = item.Clone();
    EXPECT_EQ("LI4o", doctest::DescribeElement(*itemCopy));
    EXPECT_TRUE(static_cast<DocListItem&>(*itemCopy).IsInList());

    DocParagraph paragraph(DocRole::kStart, DocParagraph::kCentred);
    EXPECT_EQ(DocParagraph::kCentred,
              static_cast<DocParagraph&>(*paragraph.Clone()).GetAlignment());
    // The end mark does not take over the centred alignment of its start mark.
    EXPECT_EQ(DocParagraph::kLeft,
              static_cast<DocParagraph&>(*paragraph.MakeEndMark()).GetAlignment());

    // A text keeps its bytes when copied, whether or not it was converted when made.
    DocText raw("c:\\new", false);
    // Converting again while copying would turn the \n inside c:\new into a line feed.
    EXPECT_STREQ("c:\\new", raw.Clone()->GetText());
    EXPECT_EQ(nullptr, raw.MakeEndMark());
    EXPECT_EQ(DocRole::kSingle, DocBreak().GetMarkRole());
}

TEST(DocContentTest, TitleComesFromTheFirstHeadline) {
    DocContent content;
    content.AddText("before");
    EXPECT_STREQ("", content.GetTitle());
    // The title joins the texts inside the first headline with a blank and leaves out the bold
    // marks. The later H1 does not count, although its level is higher.
    doctest::Build(content, "H2 Intro B Part /B /H2 H1 Other /H1");
    EXPECT_STREQ("Intro Part", content.GetTitle());
    EXPECT_STREQ("Intro Part", content.GetTitle());  // asked again, as every save does
    content.SetTitle("Explicit");
    EXPECT_STREQ("Explicit", content.GetTitle());
    // Clear must drop the explicit title along with the elements, or it would still be returned
    // here.
    content.Clear();
    EXPECT_STREQ("", content.GetTitle());
    EXPECT_EQ(0, content.ElementCount());
}

TEST(DocContentTest, FileNamesAndDirectory) {
    DocContent content;
    EXPECT_STREQ("", content.GetFileName());
    EXPECT_EQ(nullptr, content.GetDirectory());
    content.SetFileName("/data/docs/../Report.htm");
    // The second name replaces the first, so the count stays at 1.
    content.SetFileName("/data/Web/index.htm");
    EXPECT_EQ(1, content.FileNames().GetCount());
    EXPECT_STREQ("/data/Web/index.htm", content.GetFileName());
    EXPECT_STREQ("/data/Web", content.GetDirectory());
}

TEST(DocContentTest, SplitPath) {
    const struct {
        const char* path;
        const char* directory;
        const char* name;
    } cases[] = {
        {"a.htm", "", "a.htm"},
        {" /srv/web/a.htm ", "/srv/web", "a.htm"},
        {"/a.htm", "/", "a.htm"},
        {"sub\\deep\\a.htm", "sub/deep", "a.htm"},
        {"/srv/x/../web/a.htm", "/srv/web", "a.htm"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Both strings start with old content, so the empty path also proves that SplitPath clears
        // its results.
        TextString directory("old"), name("old");
        DocContent::SplitPath(c.path, directory, name);
        EXPECT_STREQ(c.directory, directory.GetText()) << c.path;
        EXPECT_STREQ(c.name, name.GetText()) << c.path;
    }
}
