/*
 * Pins down the line-based save format from both sides. Documents are put together from word lists
 * with Build, or element by element, then written through SaveLines and compared line by line.
 * Loading goes through LoadLines into a second document, which is compared by its Describe text or
 * by saving it once more. The round trip matters most: what has been saved must load as the same
 * elements, and the loaded document must save as the same lines.
 */
#include "documents/DocInternalFormat.h"

#include <gtest/gtest.h>

#include "DocFormatTestSupport.h"
#include "DocTestText.h"

using doctest::Build;
using doctest::Describe;
using doctest::LoadLines;
using doctest::SaveLines;

TEST(DocInternalFormatTest, WritesOneLinePerElement) {
    DocEntry entry("X");
    entry.Content().SetTitle("T");
    entry.Content().SetFileName("F");
    Build(entry.Content(), "B x /B A:n a /A");
    // Just the colour is set here, so the saved line is "FONT FF8000 - -": each dash holds the
    // place of a field without a value. The anchor line "A \"n\" - -" follows the same pattern.
    entry.Content().AddColor(0xFF8000);
    entry.Content().AddText("f");
    entry.Content().AddFontEnd();
    entry.Content().AppendElement(
        std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kCentred));
    entry.Content().AddText("c");
    entry.Content().AddParagraph(false);
    // Only starts carry fields.
    EXPECT_EQ((std::vector<std::string>{"TIT T", "FILE F", "B", "TXT x", "/B", "A \"n\" - -",
                                        "TXT a", "/A", "FONT FF8000 - -", "TXT f", "/FONT",
                                        "P CENTER", "TXT c", "/P"}),
              SaveLines(entry, DocEntry::kInternal));

    // A document made by statements has no file and no title: only its elements are written.
    DocEntry made("Y");
    Build(made.Content(), "x");
    EXPECT_EQ((std::vector<std::string>{"TXT x"}), SaveLines(made, DocEntry::kInternal));

    // A mark of the document's own file, as appending a document to itself leaves, is not
    // written: the first file line already names that file.
    DocEntry own("Z");
    own.Content().SetFileName("a.htm");
    // A.HTM differs from a.htm in case alone and still counts as the document's own file, so no
    // second FILE line comes between x and y. b.htm is another file and gets its line.
    Build(own.Content(), "x FM:A.HTM y FM:b.htm z");
    EXPECT_EQ((std::vector<std::string>{"FILE a.htm", "TXT x", "TXT y", "FILE b.htm", "TXT z"}),
              SaveLines(own, DocEntry::kInternal));
}

TEST(DocInternalFormatTest, SavesAndLoadsWithoutLoss) {
    DocEntry entry("X");
    DocContent& content = entry.Content();
    content.SetTitle("Two\nlines ");
    content.SetFileName("first.htm");
    const std::string longText(400, 'w');
    Build(content, "H2 Head /H2 P");
    content.AppendElement(std::make_unique<DocText>(longText.c_str(), false));
    content.AppendElement(std::make_unique<DocText>("  lead and trail  ", false));
    // Holds each backslash case: a real line feed, a backslash before n, two in a row, and one at
    // the very end. A backslash is doubled just where an n or another backslash follows it, so the
    // pair before " and" is saved as three: the first is doubled, the second stands before a blank
    // and stays single.
    content.AppendElement(std::make_unique<DocText>("line\nfeed, \\n kept, \\\\ and \\", false));
    Build(content, "/P PRE a BR /PRE HR B I U CODE DIR b /DIR /CODE /U /I /B OL LI o /LI /OL");
    Build(content, "UL LI u /LI /UL A:name t /A L:#name l /A L:f.htm#x l2 /A FM:second.htm z");
    auto font = std::make_unique<DocFont>(DocRole::kStart);
    font->SetFace("My \"odd\" face");
    font->SetColorText("00FF80");
    font->SetSize(2);
    content.AppendElement(std::move(font));
    content.AddText("f");
    content.AddFontEnd();
    content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart, DocParagraph::kRight));
    content.AddText("r");
    content.AddParagraph(false);

    const std::vector<std::string> lines = SaveLines(entry, DocEntry::kInternal, 30);
    EXPECT_EQ("TXT " + longText, lines[6]);
    EXPECT_EQ("TXT line\\nfeed, \\\\n kept, \\\\\\ and \\", lines[8]);
    DocEntry loaded("Y");
    LoadLines(loaded, DocEntry::kInternal, lines);
    EXPECT_EQ(Describe(content), Describe(loaded.Content()));
    EXPECT_STREQ("Two\nlines ", loaded.Content().GetExplicitTitle());
    // The elements start with H2, Head, /H2, P, so four steps from the first one lead to the long
    // text.
    const DocElement* e = loaded.Content().FirstElement();
    for (int i = 0; i < 4; ++i) {
        e = e->Next();
    }
    EXPECT_STREQ(longText.c_str(), e->GetText());
    EXPECT_STREQ("  lead and trail  ", e->Next()->GetText());
    EXPECT_STREQ("line\nfeed, \\n kept, \\\\ and \\", e->Next()->Next()->GetText());
    // One name comes from SetFileName and one from the FM:second.htm mark. The link target f.htm
    // is no part of the document and is not counted.
    EXPECT_EQ(2, loaded.Content().FileNames().GetCount());
    // Describe shows neither font fields nor paragraph alignment, so saving again is what proves
    // that face, colour, size and kRight came through the load.
    EXPECT_EQ(lines, SaveLines(loaded, DocEntry::kInternal, 30));

    // A load replaces the whole document, its file parts included.
    LoadLines(loaded, DocEntry::kInternal, {"FILE single.htm", "TXT x"});
    EXPECT_EQ(1, loaded.Content().FileNames().GetCount());
    EXPECT_STREQ("", loaded.Content().GetExplicitTitle());
}

TEST(DocInternalFormatTest, ReadsLinesByTheirKeyword) {
    // Keywords match in any case, and one blank ends them: "txt  lower" has two, so the second
    // belongs to the text. Empty and unknown lines are skipped. Of several FILE lines in a row the
    // last one counts, so b leaves no mark and c does.
    const struct {
        std::vector<std::string> lines;
        const char* elements;
    } cases[] = {
        {{"txt  lower", "", "unknown x", "/BR", "/HR"}, " lower BR HR"},
        {{"FONT - - -", "TXT x", "/FONT"}, "FONT x /FONT"},
        {{"TXT a", "FILE b", "FILE c", "TXT d"}, "a FM:c d"},
        {{"A \"n m\" - -", "TXT x", "/A"}, "A:n m x /A"},
    };
    for (const auto& c : cases) {
        DocEntry entry("X");
        LoadLines(entry, DocEntry::kInternal, c.lines);
        EXPECT_EQ(c.elements, Describe(entry.Content())) << c.lines[0];
    }
    // A paragraph's alignment is its first word in any case; any other word is LEFT.
    DocEntry aligned("X");
    // The expected lines begin with "FILE " although none was loaded: a loaded document is saved
    // with a file line even when its name is empty, unlike the document built by statements in the
    // first test.
    LoadLines(aligned, DocEntry::kInternal,
              {"p center", "TXT a", "/P", "P Right x", "TXT b", "/P", "P other", "TXT c", "/P"});
    EXPECT_EQ((std::vector<std::string>{"FILE ", "P CENTER", "TXT a", "/P", "P RIGHT", "TXT b",
                                        "/P", "P LEFT", "TXT c", "/P"}),
              SaveLines(aligned, DocEntry::kInternal));
    DocEntry entry("X");
    // FILE lines before the first element name the document itself, and the last of them wins,
    // here with its quotes removed. After the text, d is replaced by e in the same way, which
    // leaves two names: "b c" and e.
    LoadLines(entry, DocEntry::kInternal, {"FILE a", "FILE \"b c\"", "TXT x", "FILE d", "FILE e"});
    EXPECT_STREQ("b c", entry.Content().GetFileName());
    EXPECT_EQ(2, entry.Content().FileNames().GetCount());
}
