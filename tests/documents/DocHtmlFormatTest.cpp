#include "documents/DocHtmlFormat.h"

#include <gtest/gtest.h>

#include <time.h>

#include <sstream>

#include "DocFormatTestSupport.h"
#include "DocTestText.h"
#include "documents/DocFont.h"
#include "documents/HtmlTokenizer.h"

using doctest::Build;
using doctest::Describe;
using doctest::LoadLines;
using doctest::SaveLines;

namespace {

std::string Decoded(const char* text) {
    TextString decoded(text);
    HtmlTokenizer::DecodeEntities(decoded);
    return decoded.GetText();
}

std::string Encoded(const char* text) {
    TextString encoded(text);
    DocHtmlFormat::EncodeEntities(encoded);
    return encoded.GetText();
}

// The element list with blanks collapsed: a text broken over lines reads back as several texts.
std::string Words(const DocContent& content) {
    std::istringstream described(Describe(content));
    std::string words;
    std::string word;
    while (described >> word) {
        words += (words.empty() ? "" : " ") + word;
    }
    return words;
}

// The body lines of a saved page, between the BODY line and the closing lines.
std::vector<std::string> Body(DocEntry& entry, int32_t width = 0) {
    std::vector<std::string> lines = SaveLines(entry, DocEntry::kHtml, width);
    return std::vector<std::string>(lines.begin() + 3, lines.end() - 1);
}

}  // namespace

TEST(DocHtmlFormatTest, EntitiesAreCodePoints) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"caf\xc3\xa9", "caf&eacute;"},
        {"a\xc2\xa0"
         "b",
         "a&nbsp;b"},
        {"<a & \"b\">", "&lt;a &amp; &quot;b&quot;&gt;"},
        {"\xc3\xbf\xc3\x90\xc2\xa6", "&yuml;&Dstrok;&brkbar;"},
        {"\xe2\x80\xa6", "&#133;"},                          // the ellipsis is the table's code 133
        {"\xe2\x82\xac \xc5\x93", "\xe2\x82\xac \xc5\x93"},  // beyond the table: as it is
        {"caf\xe9", "caf&eacute;"},                          // not UTF-8: read as Windows-1252
        // a text of nothing but one character that needs a reference
        {"\"", "&quot;"},
        {"&", "&amp;"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"\xc3\xa9", "&eacute;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.encoded, Encoded(c.text)) << c.text;
        if (std::string(c.text) != "caf\xe9") {
            EXPECT_EQ(c.text, Decoded(c.encoded)) << c.encoded;
        }
    }
    EXPECT_EQ("<>& x", Decoded("&lt;&gt;&amp;&#9;x"));
    EXPECT_EQ("&#65;&AMP;&amp", Decoded("&#65;&AMP;&amp"));
    EXPECT_EQ("&lt;", Decoded("&amp;lt;"));
    const std::string longName = "&" + std::string(31, 'a') + ";";
    EXPECT_EQ(longName, Decoded(longName.c_str()));
}

TEST(DocHtmlFormatTest, WritesEveryElementKind) {
    DocEntry entry("X");
    DocContent& content = entry.Content();
    content.SetTitle("Fish & <Chips>");
    Build(content, "H1 Head /H1 P a&b BR /P PRE pre BR line /PRE HR B b /B I i /I U u /U");
    Build(content, "CODE c /CODE DIR d /DIR OL LI one /LI /OL UL LI two /LI /UL");
    Build(content, "A:here x /A L:#here local /A L:f.htm#top both /A");
    content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kCentred));
    content.AddText("centred");
    content.AddParagraph(false);
    auto font = std::make_unique<DocFont>(DocRole::kStart);
    font->SetColorText("ff8000");
    font->SetFace("Big \"Face\"");
    font->SetSize(5);
    content.AppendElement(std::move(font));
    content.AddText("f");
    content.AddFontEnd();
    const std::vector<std::string> lines = SaveLines(entry, DocEntry::kHtml);
    EXPECT_EQ((std::vector<std::string>{
                  "<HTML>",
                  "<HEAD>",
                  "<TITLE> Fish &amp; &lt;Chips&gt;</TITLE>",
                  "</HEAD>",
                  "<BODY>",
                  "<H1> Head</H1>",
                  "<P> a&amp;b",
                  "<BR></P>",
                  "<PRE>",
                  "pre",
                  "line",
                  "</PRE>",
                  "<HR>",
                  "<B> b</B>",
                  "<I> i</I>",
                  "<U> u</U>",
                  "<CODE> c</CODE>",
                  "<DIR> d</DIR>",
                  "<OL>",
                  "<LI> one</LI></OL>",
                  "<UL>",
                  "<LI> two</LI></UL> <A NAME=\"here\"> x</A> <A HREF=\"#here\"> local</A> <A "
                  "HREF=\"f.htm#top\"> both</A>",
                  "<P ALIGN=\"CENTER\"> centred</P> <FONT COLOR=\"#FF8000\" FACE=\"Big "
                  "&quot;Face&quot;\" SIZE=5> f</FONT> </BODY>",
                  "</HTML>"}),
              lines);

    // Reading the page back gives every element kind again.
    DocEntry loaded("Y");
    LoadLines(loaded, DocEntry::kHtml, lines);
    EXPECT_STREQ("Fish & <Chips>", loaded.Content().GetExplicitTitle());
    EXPECT_EQ(
        "H1 Head /H1 P a&b BR /P PRE BR pre BR line BR /PRE HR B b /B I i /I U u /U CODE c "
        "/CODE DIR d /DIR OL LI1o one /LI /OL UL LI1 two /LI /UL A:here x /A L:#here local "
        "/A L:f.htm#top both /A P centred /P FONT f /FONT",
        Describe(loaded.Content()));
    const auto* readFont =
        static_cast<const DocFont*>(loaded.Content().LastElement()->Previous()->Previous());
    EXPECT_STREQ("FF8000", readFont->GetColorText());
    EXPECT_STREQ("Big \"Face\"", readFont->GetFace());
    EXPECT_EQ(5, readFont->GetSize());
}

// Quotes and ampersands in attribute values are written as references; the reader takes them
// and the doubled quotes of pages written before.
TEST(DocHtmlFormatTest, AttributeValuesKeepQuotesAndAmpersands) {
    DocEntry entry("X");
    auto font = std::make_unique<DocFont>(DocRole::kStart);
    font->SetFace("Say \"&quot;\"");
    entry.Content().AppendElement(std::move(font));
    entry.Content().AddText("f");
    entry.Content().AddFontEnd();
    Build(entry.Content(), "L:a.htm?x=1&y=2 l /A");
    const std::vector<std::string> lines = SaveLines(entry, DocEntry::kHtml);
    EXPECT_EQ(
        "<BODY> <FONT FACE=\"Say &quot;&amp;quot;&quot;\"> f</FONT> <A "
        "HREF=\"a.htm?x=1&amp;y=2\"> l</A> </BODY>",
        lines[lines.size() - 2]);

    const struct {
        std::vector<std::string> lines;
        const char* face;
        const char* elements;
    } cases[] = {
        {lines, "Say \"&quot;\"", "FONT f /FONT L:a.htm?x=1&y=2 l /A"},
        {{"<FONT FACE=\"Big \"\"Face\"\"\">f</FONT><A HREF=\"a?x=1&y=2\">l</A>"},
         "Big \"Face\"",
         "FONT f /FONT L:a?x=1&y=2 l /A"},
    };
    for (const auto& c : cases) {
        DocEntry loaded("Y");
        LoadLines(loaded, DocEntry::kHtml, c.lines);
        EXPECT_EQ(c.elements, Describe(loaded.Content()));
        const DocElement* first = loaded.Content().FirstElement();
        ASSERT_NE(nullptr, first) << c.face;
        EXPECT_STREQ(c.face, static_cast<const DocFont*>(first)->GetFace());
    }
}

TEST(DocHtmlFormatTest, ReadsTagsAndAttributesAsTheyCome) {
    const struct {
        std::vector<std::string> lines;
        const char* elements;
    } cases[] = {
        {{"<title>T</title><p align=center>x"}, "P x /P"},
        {{"<P ALIGN='center'>x</P>", "<hr></hr>"}, "P x /P HR HR"},
        {{"<PRE>", "a  b<BR>", "c", "</PRE>"}, "PRE BR a  b BR c BR /PRE"},
        // preformatted text ignores paragraph tags, and a line end inside a tag breaks no line
        {{"<P>p<PRE>a<P>b</P><B", ">c</B></PRE>d</P>"}, "P p PRE a b B c /B /PRE d /P"},
        {{"<!-- note > rest -->", "a < x c"}, "rest --> a "},
        {{"a < b c"}, "a "},  // the tag B opens an empty, dropped range
        {{"<A HREF=\"#top\">t</A><A", "HREF=\"file.htm#\">f</A>"}, "L:#top t /A L:file.htm f /A"},
        {{"<UNKNOWN x=1>  two</UNKNOWN> <B"}, " two"},
        {{"<H9>n</H9><H10>t</H10><H0>z</H0>"}, "H9 n /H9 t z"},  // headlines go to level 9
        {{"<P>x</P><TITLE></TITLE>y"}, "P x /P y"},  // an empty title takes nothing away
    };
    for (const auto& c : cases) {
        DocEntry entry("X");
        LoadLines(entry, DocEntry::kHtml, c.lines);
        EXPECT_EQ(c.elements, Describe(entry.Content())) << c.lines[0];
    }
    DocEntry titled("X");
    LoadLines(titled, DocEntry::kHtml, {"<TITLE>One &amp; two</TITLE><FONT COLOR=\"f\">x</FONT>"});
    EXPECT_STREQ("One & two", titled.Content().GetExplicitTitle());
    EXPECT_STREQ("0F0000",
                 static_cast<const DocFont*>(titled.Content().FirstElement())->GetColorText());
}

// A font takes only the attributes its tag carries; a paragraph's alignment is read in any case,
// an unknown one is left. Saved in the internal format, every field of a mark shows.
TEST(DocHtmlFormatTest, ReadsOnlyTheAttributesATagCarries) {
    DocEntry entry("X");
    LoadLines(entry, DocEntry::kHtml,
              {"<P ALIGN=center>c</P><p align=\"Right\">r</p><P ALIGN=justify>j</P>",
               "<FONT FACE=\"Arial\">f</FONT><FONT SIZE=2 COLOR=\"#00ff00\">s</FONT>"});
    EXPECT_EQ((std::vector<std::string>{"FILE ", "P CENTER", "TXT c", "/P", "P RIGHT", "TXT r",
                                        "/P", "P LEFT", "TXT j", "/P", "FONT - \"Arial\" -",
                                        "TXT f", "/FONT", "FONT 00FF00 - 2", "TXT s", "/FONT"}),
              SaveLines(entry, DocEntry::kInternal));
}

// A tag's attribute is found by its name in any case; the first of the name counts.
TEST(DocHtmlFormatTest, TokenAttributesAreFoundByNameInAnyCase) {
    HtmlToken token(HtmlToken::kStartTag, TextString("FONT"));
    EXPECT_FALSE(token.SetLastValue(TextString("lost")));
    token.AddAttribute("COLOR");
    EXPECT_TRUE(token.SetLastValue(TextString("red")));
    token.AddAttribute("COLOR");
    token.SetLastValue(TextString("blue"));
    EXPECT_STREQ("red", token.GetAttribute("color"));
    EXPECT_STREQ("", token.GetAttribute("FACE"));
}

TEST(DocHtmlFormatTest, ParagraphAlignmentIsWrittenAsAttribute) {
    DocEntry entry("X");
    entry.Content().AppendElement(
        std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kRight));
    entry.Content().AddText("r");
    entry.Content().AddParagraph(false);
    EXPECT_EQ((std::vector<std::string>{"<BODY>", "<P ALIGN=\"RIGHT\"> r</P> </BODY>"}),
              Body(entry));
}

// Long lines are broken at blanks, but never inside a quoted attribute value or the title:
// either would lose the link, the font or the title when the page is read back.
TEST(DocHtmlFormatTest, LinesBreakOutsideAttributeValuesAndTitle) {
    const std::string title = "A title " + std::string(260, 't') + " with blanks";
    for (int32_t textLength = 200; textLength < 250; ++textLength) {
        std::string text;
        while (static_cast<int32_t>(text.size()) < textLength) {
            text += "ab ";
        }
        text.resize(static_cast<std::size_t>(textLength));
        DocEntry entry("X");
        DocContent& content = entry.Content();
        content.SetTitle(title.c_str());
        content.AddText(text.c_str());
        content.AddHypertext("annual report", "", "My Documents/annual report.htm");
        content.AddFont("Times New Roman");
        content.AddText(text.c_str());
        content.AddFontEnd();
        const std::string before = Words(content);

        DocEntry loaded("Y");
        LoadLines(loaded, DocEntry::kHtml, SaveLines(entry, DocEntry::kHtml));
        EXPECT_EQ(before, Words(loaded.Content())) << textLength;
        EXPECT_EQ(title, loaded.Content().GetExplicitTitle());
        const DocElement* font = loaded.Content().FirstElement();
        while (font != nullptr && font->GetKind() != DocKind::kFont) {
            font = font->Next();
        }
        ASSERT_NE(nullptr, font) << textLength;
        EXPECT_STREQ("Times New Roman", static_cast<const DocFont*>(font)->GetFace());
    }
}

// The processor time this thread has used: unlike the clock on the wall, a loaded machine does
// not stretch it.
namespace {

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

// Loading takes time in proportion to the page. Pages that once took time growing with the
// square (or cube) of their size: unclosed nested marks, ranges that all cross one outer range,
// and a page on one long line. The sizes make such growth take minutes; the bound is generous.
TEST(DocHtmlFormatTest, LoadTimeGrowsWithThePageSize) {
    constexpr int kMarks = 50000;
    std::string nested;
    for (int i = 0; i < kMarks; ++i) {
        nested += "<b>x";
    }
    std::string oneLine;
    for (int i = 0; i < kMarks / 2; ++i) {
        oneLine += "<b>bold</b> text ";
    }
    const struct {
        std::string page;
        int32_t elements;
    } cases[] = {
        {nested, 3 * kMarks},
        {"<i>" + nested + "</i>", 3 * kMarks + 2},
        {oneLine, 4 * kMarks / 2},
    };
    for (const auto& c : cases) {
        const double start = ThreadSeconds();
        DocEntry entry("X");
        LoadLines(entry, DocEntry::kHtml, {c.page});
        EXPECT_LT(ThreadSeconds() - start, 20.0) << c.page.substr(0, 20);
        EXPECT_EQ(c.elements, entry.Content().ElementCount()) << c.page.substr(0, 20);
    }
}
