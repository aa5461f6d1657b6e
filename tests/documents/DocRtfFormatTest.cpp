/*
 * Compares the RTF writer's output line by line, for plain RTF and for the help variant that the
 * fourth argument of SaveLines turns on. Most tests build a small document, save it, skip the
 * header and compare the body; those that look for a single group join the lines and search the
 * result. Saving also runs a check pass over the document, so some expected lines come from marks
 * that the test did not build. The fixed fonts and colours in the header decide the numbers that a
 * document's own ones get.
 */
#include "documents/DocRtfFormat.h"

#include <gtest/gtest.h>

#include "DocFormatTestSupport.h"
#include "DocTestText.h"

using doctest::Build;
using doctest::SaveLines;

namespace {

// What an empty document writes before its body. Fonts f1 and f2 and colours 1 and 2 are taken
// here, so the first face and the first colour that a document adds both get number 3. The last
// line opens the group of the whole body, in Times at \fs24, which is 12 points since RTF counts
// in half points.
const std::vector<std::string> kHeader = {
    "{\\rtf1\\ansi\\deff1\\uc1",
    "{\\title }",
    "{\\fonttbl {\\f1\\froman\\fcharset0\\fprq2 Times New Roman;}",
    "{\\f2\\fmodern\\fcharset0\\fprq2 Courier New;}}",
    "{\\colortbl;",
    "\\red0\\green0\\blue0;",
    "\\red0\\green128\\blue0;",
    "}",
    "{\\f1\\fs24"};

// EscapeText changes the string in place, so the helper hands it a copy of the literal and returns
// what became of it.
std::string Escaped(const char* text) {
    TextString escaped(text);
    DocRtfFormat::EscapeText(escaped);
    return escaped.GetText();
}

}  // namespace

TEST(DocRtfFormatTest, EmptyDocumentPlainAndHelp) {
    DocEntry entry("X");
    std::vector<std::string> expected = kHeader;
    // The first brace closes the body group opened by the last header line, the second closes the
    // {\rtf1 group.
    expected.push_back("}}");
    EXPECT_EQ(expected, SaveLines(entry, DocEntry::kRtf));

    expected[0] = "{\\rtf1\\ansi\\deff1";
    expected.insert(expected.end() - 1, "#{\\footnote CONTENTS}+{\\footnote XBrowseLabelX}");
    EXPECT_EQ(expected, SaveLines(entry, DocEntry::kRtf, 0, true));
}

TEST(DocRtfFormatTest, EscapesCodePoints) {
    // The literal is split before b because a hex escape in C++ takes in each hex digit that
    // follows, so \xa0b would be read as one number. The no-break space comes out as a plain
    // blank.
    EXPECT_EQ("\\'7b\\'7d\\'5c\\'e9\\'0a a b", Escaped("{}\\\xc3\xa9\n a\xc2\xa0"
                                                       "b"));
    EXPECT_EQ("\\'e9", Escaped("\xe9"));  // not UTF-8: Windows-1252
    // The ends of each range: '~' stands as it is, U+00FF is the last one in hex, and U+FFFF
    // is the last code point that needs no surrogate pair.
    EXPECT_EQ("~\\'7f\\'ff\\u256?\\u-1?", Escaped("~\x7f\xc3\xbf\xc4\x80\xef\xbf\xbf"));
    EXPECT_EQ("\\u8364?\\u-10179?\\u-8704?", Escaped("\xe2\x82\xac\xf0\x9f\x98\x80"));
}

TEST(DocRtfFormatTest, FontFamiliesAndTables) {
    // FontNumber counts from 1 and appends a face that it does not find. The third call differs
    // from the first just in case and must return 1 again. A name that fits no known family is
    // given roman.
    std::vector<RtfFontEntry> fonts;
    EXPECT_EQ(1, DocRtfFormat::FontNumber("Arial Narrow", fonts));
    EXPECT_EQ(2, DocRtfFormat::FontNumber("Unknown", fonts));
    EXPECT_EQ(1, DocRtfFormat::FontNumber("ARIAL narrow", fonts));
    EXPECT_STREQ("swiss", fonts[0].family);
    EXPECT_STREQ("roman", fonts[1].family);
    EXPECT_STREQ("modern", DocRtfFormat::FontFamily("Courier"));
    EXPECT_STREQ("decor", DocRtfFormat::FontFamily("Old English"));
}

TEST(DocRtfFormatTest, BodyOfAPlainDocument) {
    DocEntry entry("X");
    // The BR at the very start writes nothing, as there is no line yet to break. With no title
    // set, the header takes the words of the first headline. The anchor A:t leaves no trace in
    // plain RTF, while the link is underlined in colour 2.
    Build(entry.Content(),
          "BR P H1 Head /H1 B bold /B OL LI one /LI /OL UL LI dot /LI /UL A:t x /A L:#t go /A");
    auto font = std::make_unique<DocFont>(DocRole::kStart);
    // Arial and FF0000 are the first additions to their tables, hence \f3 and \cf3. Size 7 is
    // written as \fs72, or 36 points.
    font->SetFace("Arial");
    font->SetColorText("FF0000");
    font->SetSize(7);
    entry.Content().AppendElement(std::move(font));
    entry.Content().AddText("big");
    entry.Content().AddFontEnd();
    const auto lines = SaveLines(entry, DocEntry::kRtf);
    EXPECT_EQ("{\\title Head}", lines[1]);
    EXPECT_EQ("{\\f3\\fswiss\\fcharset0\\fprq2 Arial;}}", lines[4]);
    EXPECT_EQ("\\red255\\green0\\blue0;", lines[8]);
    // The body starts at 11: nine header lines, one more for the added font and one more for the
    // added colour.
    const std::vector<std::string> body(lines.begin() + 11, lines.end());
    EXPECT_EQ(
        (std::vector<std::string>{
            "{\\tc\\tcl1{\\outlinelevel0\\adjustright\\b\\f1\\fs48 Head}", "}\\par",
            "\\par",  // the paragraph that the check pass opens after the headline
            "{\\b bold} {\\fi-288\\li624 {", "", "{\\par 1. one \\par}", "}}", "{\\fi-288\\li624 {",
            "", "{\\par * dot \\par}", "}}", "x {\\ul\\cf2 go} {\\cf3\\f3\\fs72 big } \\par }}"}),
        body);
}

// A face name is escaped in the font table like text, and so is the title: braces or a backslash
// in them would end the table or the header early.
TEST(DocRtfFormatTest, FontFacesAndTheTitleAreEscapedInTheHeader) {
    DocEntry entry("X");
    entry.Content().SetTitle("Caf\xc3\xa9 {x}");
    auto font = std::make_unique<DocFont>(DocRole::kStart);
    font->SetFace("Odd {Face}\\");
    entry.Content().AppendElement(std::move(font));
    entry.Content().AddText("x");
    entry.Content().AddFontEnd();
    const auto lines = SaveLines(entry, DocEntry::kRtf);
    EXPECT_EQ("{\\title Caf\\'e9 \\'7bx\\'7d}", lines[1]);
    EXPECT_EQ("{\\f3\\froman\\fcharset0\\fprq2 Odd \\'7bFace\\'7d\\'5c;}}", lines[4]);
}

TEST(DocRtfFormatTest, HelpTopics) {
    DocEntry entry("X");
    // Each headline after the first begins a new page, and the page's topic name goes into the #
    // footnote. The second section holds the anchor sub, so its topic is called that, and the link
    // in the first section names it in hidden text after \v. The third section has no anchor and
    // gets a numbered dummy name.
    Build(entry.Content(), "H1 One /H1 a L:#sub b /A H2 Two /H2 c A:sub d /A H2 Three Four /H2 e");
    const auto lines = SaveLines(entry, DocEntry::kRtf, 0, true);
    // Ten lines are skipped: the nine of the header and the one with the CONTENTS footnote.
    const std::vector<std::string> body(lines.begin() + 10, lines.end());
    EXPECT_EQ(
        (std::vector<std::string>{
            "{\\outlinelevel0\\adjustright\\b\\f1\\fs48 One}", "${\\footnote One}K{\\footnote One}",
            "\\par",
            // The anchor in its section gives the second headline its topic name.
            "a {\\uldb b}{\\v sub} \\page#{\\footnote sub}+{\\footnote XBrowseLabelX}",
            "{\\outlinelevel1\\adjustright\\b\\f1\\fs36 Two}", "${\\footnote Two}K{\\footnote Two}",
            "\\par", "c d \\page#{\\footnote XDummyPageAnchorX000001}+{\\footnote XBrowseLabelX}",
            "{\\outlinelevel1\\adjustright\\b\\f1\\fs36 Three Four}",
            "${\\footnote Three Four}K{\\footnote Three Four}", "\\par", "e }}"}),
        body);

    // A headline that holds no text writes nothing to a page yet: the next topic starts on the
    // same page, which already has its title.
    DocEntry empty("X");
    // The BR keeps the H1 from being empty without giving it any text, so the $ and K footnotes of
    // that headline are written with nothing in them. The second headline then adds its topic name
    // and its own keyword but neither \page nor a second $ footnote.
    Build(empty.Content(), "H1 BR /H1 H2 Two /H2 t");
    const auto emptyLines = SaveLines(empty, DocEntry::kRtf, 0, true);
    EXPECT_EQ((std::vector<std::string>{"{\\outlinelevel0\\adjustright\\b\\f1\\fs48}",
                                        "${\\footnote }K{\\footnote }", "\\par",
                                        "#{\\footnote XDummyPageAnchorX000001}",
                                        "{\\outlinelevel1\\adjustright\\b\\f1\\fs36 Two}",
                                        "K{\\footnote Two}", "\\par", "t }}"}),
              std::vector<std::string>(emptyLines.begin() + 10, emptyLines.end()));
}

// A jump goes to the topic of the anchor's section, whatever the case of the link's target.
TEST(DocRtfFormatTest, AHelpLinkJumpsToTheTopicOfItsAnchorsSection) {
    DocEntry entry("X");
    // The target SECOND matches the anchor second, which lies in section Two. The topic of that
    // section is named after its first anchor, so the jump must say first: no topic called second
    // exists.
    Build(entry.Content(), "H1 One /H1 L:#SECOND go /A H2 Two /H2 A:first x /A A:second y /A");
    std::string body;
    // The lines are joined before the search, since a line end may fall inside the group that is
    // looked for.
    for (const std::string& line : SaveLines(entry, DocEntry::kRtf, 0, true)) {
        body += line;
    }
    EXPECT_NE(body.find("{\\uldb go}{\\v first}"), std::string::npos) << body;
}

TEST(DocRtfFormatTest, ATopicNameIsEscapedInItsFootnote) {
    DocEntry entry("X");
    // The anchor opens its section's topic, so its name lands in a footnote group. A raw closing
    // brace in it would end that group too early; the second check makes sure that the raw name
    // appears nowhere else either.
    Build(entry.Content(), "H1 One /H1 a H2 Two /H2 c A:x{y} d /A");
    std::string body;
    for (const std::string& line : SaveLines(entry, DocEntry::kRtf, 0, true)) {
        body += line;
    }
    EXPECT_NE(body.find("#{\\footnote x\\'7by\\'7d}"), std::string::npos) << body;
    EXPECT_EQ(body.find("x{y}"), std::string::npos) << body;
}

TEST(DocRtfFormatTest, FontSizesOneToSevenGiveTheirHalfPoints) {
    // Entry size - 1 belongs to each font size: size 1 gives \fs16 and size 7 gives \fs72. Size 3
    // gives \fs24, the same as the size of the body.
    const int halfPoints[] = {16, 20, 24, 36, 48, 60, 72};
    for (int size = 1; size <= 7; ++size) {
        DocEntry entry("X");
        auto font = std::make_unique<DocFont>(DocRole::kStart);
        font->SetSize(size);
        entry.Content().AppendElement(std::move(font));
        entry.Content().AddText("sized");
        entry.Content().AddFontEnd();
        std::string body;
        for (const std::string& line : SaveLines(entry, DocEntry::kRtf)) {
            body += line;
        }
        // The opening brace is part of the piece, so the size has to start a group of its own.
        // Without it, size 3 would also match the \fs24 of the header line.
        const std::string piece = "{\\fs" + std::to_string(halfPoints[size - 1]) + " sized";
        EXPECT_NE(body.find(piece), std::string::npos) << size << ": " << body;
    }
}

TEST(DocRtfFormatTest, HeadlineSizesFollowTheirLevel) {
    // Runs the other way from the font sizes: level 1 is the largest at \fs48 and level 7 the
    // smallest at \fs16. The closing brace in the piece shows that the size ends with the
    // headline's text.
    const int halfPoints[] = {48, 36, 28, 24, 20, 18, 16};
    for (int level = 1; level <= 7; ++level) {
        DocEntry entry("X");
        const std::string tag = "H" + std::to_string(level);
        Build(entry.Content(), tag + " Head /" + tag);
        std::string body;
        for (const std::string& line : SaveLines(entry, DocEntry::kRtf)) {
            body += line;
        }
        const std::string piece = "\\fs" + std::to_string(halfPoints[level - 1]) + " Head}";
        EXPECT_NE(body.find(piece), std::string::npos) << level << ": " << body;
    }
}

TEST(DocRtfFormatTest, PreformattedTextAtTheStartOpensNoEmptyParagraph) {
    DocEntry entry("X");
    // With nothing before it, PRE opens straight into its text. After other text the writer puts a
    // \par first, as the test of breaks and rules shows with "{\f2 \par".
    Build(entry.Content(), "PRE p /PRE");
    const auto lines = SaveLines(entry, DocEntry::kRtf);
    EXPECT_EQ((std::vector<std::string>{"{\\f2 p \\par", "} }}"}),
              std::vector<std::string>(lines.begin() + kHeader.size(), lines.end()));
}

TEST(DocRtfFormatTest, AlignedParagraphsAreGroupsOfTheirAlignment) {
    DocEntry entry("X");
    DocContent& content = entry.Content();
    content.AddText("before");
    // Right and centred paragraphs open a group with \qr or \qc, and closing it returns to the
    // normal alignment. Left is that normal alignment, so it gets \par alone and no group; the two
    // braces at the very end are the ones that close the document.
    content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kRight));
    content.AddText("right");
    content.AddParagraph(false);
    content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kCentred));
    content.AddText("centre");
    content.AddParagraph(false);
    content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kLeft));
    content.AddText("left");
    content.AddParagraph(false);
    const auto lines = SaveLines(entry, DocEntry::kRtf);
    const std::vector<std::string> body(lines.begin() + kHeader.size(), lines.end());
    EXPECT_EQ(body, (std::vector<std::string>{"before {\\par\\qr", "right }\\par {\\par\\qc",
                                              "centre \\par} \\par", "left \\par }}"}));
}

TEST(DocRtfFormatTest, OnlyFontsWithAFaceJoinTheFontTableAndCodeIsInCourier) {
    DocEntry entry("X");
    DocContent& content = entry.Content();
    content.AddColor(0x0000FF);
    content.AddText("blue");
    content.AddFontEnd();
    content.AddSize(5);
    content.AddText("big");
    content.AddFontEnd();
    Build(content, "CODE code /CODE");
    std::vector<std::string> expected = kHeader;
    // Position 7 is the brace that closes the colour table, so blue goes in just before it as
    // colour 3. The font table stays as in kHeader: neither the colour nor the size names a face,
    // and CODE uses the Courier already there as f2.
    expected.insert(expected.begin() + 7, "\\red0\\green0\\blue255;");
    expected.push_back("{\\cf3 blue } {\\fs48 big } {\\f2 code} }}");
    EXPECT_EQ(expected, SaveLines(entry, DocEntry::kRtf));
}

// A break starts a new line only after some text; a rule is a bordered paragraph of its own;
// preformatted text is in Courier; nested indents step further in and back out. The title
// joins the words of the first headline.
TEST(DocRtfFormatTest, BreaksRulesPreformattedEmphasisAndIndents) {
    DocEntry entry("X");
    // \li gives the whole indent and not a step, so the inner DIR writes 2 * 624 = 1248, and
    // closing its group brings the 624 of the outer one back for f.
    Build(entry.Content(),
          "BR a BR b HR PRE p /PRE I i /I U u /U DIR d DIR e /DIR f /DIR g H1 Two Words /H1");
    const auto lines = SaveLines(entry, DocEntry::kRtf);
    EXPECT_EQ("{\\title Two Words}", lines[1]);
    const std::vector<std::string> body(lines.begin() + kHeader.size(), lines.end());
    EXPECT_EQ(
        (std::vector<std::string>{
            "a {\\line}", "b{\\nowidctlpar\\brdrb\\brdrs\\brdrw10\\brsp20\\adjustright{\\par}}",
            "{\\f2 \\par", "p \\par",
            "} {\\i i} {\\ul u} {\\li624 d {\\li1248 e } f } g "
            "\\par{\\tc\\tcl1{\\outlinelevel0\\adjustright\\b\\f1\\fs48 Two Words}",
            "}\\par", "}}"}),
        body);
}
