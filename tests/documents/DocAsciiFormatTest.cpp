/*
 * Checks the plain-text format in both directions. Loading turns lines into document elements,
 * either as one preformatted block or, as free text, into paragraphs and headlines. Saving lays
 * elements out again within a given width, with indents, list marks, alignment and underlines.
 * Describe and SaveLines give the results as text and lines to compare.
 */
#include "documents/DocAsciiFormat.h"

#include <gtest/gtest.h>

#include "DocFormatTestSupport.h"
#include "DocTestText.h"

using doctest::Build;
using doctest::Describe;
using doctest::LoadLines;
using doctest::SaveLines;

TEST(DocAsciiFormatTest, PlainLinesComeBackWithOneEmptyLine) {
    DocEntry entry("X");
    // Blanks at the end of a line are dropped and those at its start are kept; the backslash and n
    // are ordinary characters here.
    LoadLines(entry, DocEntry::kAscii, {"first  ", "  second \\n", "third"});
    EXPECT_EQ("PRE first BR   second \\n BR third BR /PRE", Describe(entry.Content()));
    EXPECT_EQ((std::vector<std::string>{"first", "  second \\n", "third", ""}),
              SaveLines(entry, DocEntry::kAscii));
}

TEST(DocAsciiFormatTest, FreeTextFindsParagraphsAndUnderlinedHeadlines) {
    // An underline needs one kind of sign, directly below the text and long enough: five dashes
    // count, four do not. Blanks between the signs are allowed. Otherwise the signs stay text, and
    // an empty or indented line starts a new paragraph.
    const struct {
        std::vector<std::string> lines;
        const char* elements;
    } cases[] = {
        {{"Title", "= = = ="}, "H1 Title /H1"},    {{"Title", "-----"}, "H2 Title /H2"},
        {{"Title", "----"}, "P Title ---- /P"},    {{"Title", "==--=="}, "P Title ==--== /P"},
        {{"a", "", "", "b"}, "P a /P P b /P"},     {{"a", "  indented"}, "P a /P P   indented /P"},
        {{"a", "", "====="}, "P a /P P ===== /P"},
    };
    for (const auto& c : cases) {
        DocEntry entry("X");
        LoadLines(entry, DocEntry::kAscii, c.lines, true);
        EXPECT_EQ(c.elements, Describe(entry.Content())) << c.lines[1];
    }
}

TEST(DocAsciiFormatTest, ListsInsideIndentsAndAlignedParagraphs) {
    DocEntry entry("X");
    Build(entry.Content(), "intro DIR OL LI");
    // The indent and "1. " take 11 columns and the words up to "six " 28, together 39 of 40, so
    // "seven" moves down and lines up under "one".
    entry.Content().AddText("one two three four five six seven eight nine");
    Build(entry.Content(), "/LI LI second /LI /OL /DIR UL LI dot /LI /UL");
    // The line a flush writes keeps the indent it was started with.
    EXPECT_EQ((std::vector<std::string>{"intro", "        1. one two three four five six ",
                                        "           seven eight nine", "        2. second",
                                        "      ", "   * dot"}),
              SaveLines(entry, DocEntry::kAscii, 40));

    DocEntry aligned("X");
    aligned.Content().AppendElement(
        std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kRight));
    aligned.Content().AddText("right");
    aligned.Content().AddParagraph(false);
    aligned.Content().AppendElement(
        std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kCentred));
    // Centring leaves (40 - 6) / 2 = 17 blanks before the word; the empty line before it gets 40 /
    // 2 = 20.
    aligned.Content().AddText("centre");
    aligned.Content().AddParagraph(false);
    // The separating line is aligned by the paragraph that follows it.
    EXPECT_EQ((std::vector<std::string>{std::string(35, ' ') + "right", std::string(20, ' '),
                                        std::string(17, ' ') + "centre"}),
              SaveLines(aligned, DocEntry::kAscii, 40));
}

TEST(DocAsciiFormatTest, HeadlinesAreUnderlinedAndStylesVanish) {
    DocEntry entry("X");
    // The underline is as long as its text, 22 signs for the first headline. Level 3 gets none,
    // and the rule fills the width of 30.
    Build(entry.Content(), "H1 Big heading words here /H1 H2 Small /H2 H3 Three /H3 B bold /B HR");
    const auto lines = SaveLines(entry, DocEntry::kAscii, 30);
    EXPECT_EQ(
        (std::vector<std::string>{"Big heading words here", "======================", "", "",
                                  "Small", "-----", "", "", "Three", "bold", std::string(30, '-')}),
        lines);

    // A headline without words gets no underline; one may end the document.
    DocEntry ends("X");
    ends.Content().AddText("a");
    // Even without words the headline sets "a" and "b" apart by two empty lines.
    ends.Content().AddHeadline(1, "");
    Build(ends.Content(), "b H2 Last /H2");
    EXPECT_EQ((std::vector<std::string>{"a", "", "", "b", "", "Last", "----"}),
              SaveLines(ends, DocEntry::kAscii, 30));
}

TEST(DocAsciiFormatTest, RulesAndLongWordsInIndentsEnd) {
    DocEntry entry("X");
    Build(entry.Content(), "DIR DIR DIR DIR DIR DIR text HR");
    // A word of 80 characters cannot be broken, so its line grows to 110: an indent of 29, a
    // separating blank and the word.
    entry.Content().AddText(std::string(80, 'x').c_str());
    Build(entry.Content(), "/DIR /DIR /DIR /DIR /DIR /DIR");
    const auto lines = SaveLines(entry, DocEntry::kAscii, 30);
    EXPECT_EQ(lines, SaveLines(entry, DocEntry::kAscii, 1));  // the least width is 30
    // The indent stays below the width; the rule and the word stand on lines of their own.
    EXPECT_EQ((std::vector<std::string>{
                  "text", std::string(30, ' ') + std::string(30, '-'), std::string(29, ' '),
                  std::string(30, ' ') + std::string(80, 'x'), std::string(29, ' ')}),
              lines);
}
