/*
 * Covers what happens when documents are joined: the appended elements follow the receiver's own,
 * clashing anchor names get a number, and links between the joined files turn into links within
 * the result. The helpers give a document a file name and its elements, and the outcome is read
 * back as one Describe string. Around this stand tests of the parts that merging depends on,
 * namely free anchor names, the anchor at the first text and the comparison of file names, and a
 * test of the list of files that a document refers to.
 */
#include <gtest/gtest.h>

#include "DocTestText.h"
#include "documents/DocContent.h"
#include "documents/DocEntry.h"
#include "documents/DocFileName.h"

using doctest::Build;
using doctest::Describe;

namespace {

void Make(DocContent& content, const char* file, const std::string& text) {
    content.SetFileName(file);
    Build(content, text);
}

// Joins the names in list order with a blank between them, so one comparison checks both which
// files are recorded and their order.
std::string FileNames(const DocContent& content) {
    std::string names;
    for (auto* f = static_cast<const DocFileName*>(content.FileNames().GetFirst()); f != nullptr;
         f = static_cast<const DocFileName*>(f->GetNext())) {
        names += std::string(names.empty() ? "" : " ") + f->GetText();
    }
    return names;
}

}  // namespace

TEST(DocMergeTest, CreatedAnchorsTakeTheFirstFreeNumber) {
    DocContent content;
    Build(content, "A:anchor_1 a /A A:anchor_2 b /A HR c");
    DocContent other;
    Build(other, "A:anchor_3 x /A");
    // The element before the last one is HR, so the new anchor opens in front of it and its end
    // mark becomes the last element, after c. No second document is passed, so the anchor_3 in
    // other does not count and 3 is free.
    DocAnchor* created = content.CreateAnchor(content.LastElement()->Previous(), nullptr);
    EXPECT_STREQ("anchor_3", created->GetName());
    EXPECT_EQ("A:anchor_1 a /A A:anchor_2 b /A A:anchor_3 HR c /A", Describe(content));
    EXPECT_EQ(content.LastElement(), created->GetPartner());
    // By now content itself holds anchor_1 to anchor_3, and other holds anchor_3 too, so 4 is the
    // first number free in both.
    EXPECT_STREQ("anchor_4", content.CreateAnchor(content.FirstElement(), &other)->GetName());
}

TEST(DocMergeTest, FirstAnchorNameFindsOrWrapsTheFirstText) {
    DocContent content;
    // The link comes first but encloses no text. The first text is y, and the anchor around it
    // gives its name.
    Build(content, "B L:x.htm /A /B A:sec y /A");
    TextString name;
    content.FirstAnchorName(name, nullptr, nullptr);
    EXPECT_EQ("sec", std::string(name));
    DocContent plain;
    Build(plain, "B t /B");
    plain.FirstAnchorName(name, nullptr, nullptr);
    EXPECT_EQ("anchor_1", std::string(name));
    EXPECT_EQ("B A:anchor_1 t /A /B", Describe(plain));
    DocContent empty;
    // The string still holds "anchor_1" from the call before, so this also shows that a document
    // without text clears the result and does not leave the old value in place.
    empty.FirstAnchorName(name, nullptr, nullptr);
    EXPECT_EQ("", std::string(name));
}

TEST(DocMergeTest, SameFileResolvesAgainstOwnDirectory) {
    DocContent content;
    content.SetFileName("/d/a.htm");
    const struct {
        const char* target;
        const char* file;
        bool same;
    } cases[] = {
        {"b.htm", "/d/b.htm", true},         {"B.HTM", "/d/b.htm", true},
        {"sub/b.htm", "/d/sub/b.htm", true}, {"sub\\b.htm", "/d/sub/b.htm", true},
        {"../b.htm", "/b.htm", true},        {"/e/b.htm", "/e/b.htm", true},
        {"b.htm", "/e/b.htm", false},        {"c.htm", "/d/b.htm", false},
    };
    // The target is resolved against /d/, the directory of the document's own file: "../b.htm"
    // goes up to /b.htm, and "/e/b.htm" is taken as it stands. Case makes no difference, and a
    // backslash separates directories like a slash.
    for (const auto& c : cases) {
        EXPECT_EQ(c.same, content.SameFile(c.target, c.file)) << c.target << " " << c.file;
    }
    // In the root the directory is just "/", so joining it with b.htm must give "/b.htm" with a
    // single slash.
    DocContent atRoot;
    atRoot.SetFileName("/a.htm");
    EXPECT_TRUE(atRoot.SameFile("sub/b.htm", "/sub/b.htm"));
    EXPECT_TRUE(atRoot.SameFile("b.htm", "/b.htm"));
}

TEST(DocMergeTest, ClashingAnchorsAreRenamedAndLinksFollow) {
    DocContent a;
    Make(a, "/d/a.htm", "A:intro a /A L:b.htm#intro to-b /A L:#intro self-a /A");
    DocContent b;
    Make(b, "/d/b.htm", "A:intro b /A L:#intro self-b /A L:a.htm#intro to-a /A");
    // The intro in b clashes and becomes intro_1. Three kinds of link then change: b.htm#intro in
    // a now points into the same document as #intro_1, b's own #intro follows its renamed anchor,
    // and a.htm#intro in b becomes plain #intro. The link #intro that a had to itself stays.
    a.Append(b);
    EXPECT_EQ(
        "A:intro a /A L:#intro_1 to-b /A L:#intro self-a /A FM:/d/b.htm "
        "A:intro_1 b /A L:#intro_1 self-b /A L:#intro to-a /A",
        Describe(a));
    EXPECT_EQ("/d/a.htm /d/b.htm", FileNames(a));
    // The renamed anchor keeps the name it had in its own file, which later merges need to resolve
    // links written with that name.
    const auto* renamed = a.FindAnchor("intro_1");
    EXPECT_STREQ("intro", renamed->GetFirstName());

    // intro_1 is taken in the receiving document, so the newcomer becomes intro_2.
    DocContent c;
    Make(c, "/d/c.htm", "A:intro c /A");
    a.Append(c);
    EXPECT_NE(nullptr, a.FindAnchor("intro_2"));
}

TEST(DocMergeTest, LinksToTheTopOfAMergedFile) {
    DocContent a;
    // A link without an anchor means the top of the file, which after merging has to be an anchor
    // within the result. In b the first text x already lies in the anchor "first", so that name is
    // used. In c no anchor exists, so anchor_1 is put around "plain".
    Make(a, "/d/a.htm", "L:b.htm to-b /A L:c.htm to-c /A");
    DocContent b;
    Make(b, "/d/b.htm", "HR A:first x /A");
    DocContent c;
    Make(c, "/d/c.htm", "B plain /B");
    a.Append(b);
    a.Append(c);
    EXPECT_EQ(
        "L:#first to-b /A L:#anchor_1 to-c /A FM:/d/b.htm HR A:first x /A "
        "FM:/d/c.htm B A:anchor_1 plain /A /B",
        Describe(a));
    // The merged content's file names keep their order after the document's own.
    EXPECT_EQ("/d/a.htm /d/b.htm /d/c.htm", FileNames(a));
}

TEST(DocMergeTest, LinkIntoALaterPartStartsAtItsFileMark) {
    DocContent book;
    Make(book, "/d/book.htm", "start");
    DocContent one;
    Make(one, "/d/one.htm", "A:top one /A");
    DocContent two;
    Make(two, "/d/two.htm", "A:top two /A");
    book.Append(one);
    book.Append(two);
    DocContent reader;
    // The book holds top from one.htm and top_1 from two.htm, whose first name is top as well. The
    // search for two.htm#top has to begin at the mark FM:/d/two.htm; from the start of the book it
    // would stop at the wrong top. The link without an anchor gets the first one after that mark,
    // again top_1.
    Make(reader, "/d/reader.htm", "L:two.htm#top see /A L:two.htm next /A");
    reader.Append(book);
    // The second part's anchor was renamed when the book was put together.
    EXPECT_EQ(0u, Describe(reader).rfind("L:#top_1 see /A L:#top_1 next /A FM:/d/book.htm", 0))
        << Describe(reader);
}

TEST(DocMergeTest, TitleAndSelfAppend) {
    DocContent a;
    Build(a, "x");
    DocContent b;
    b.SetTitle("B title");
    Build(b, "y");
    a.Append(b);
    EXPECT_STREQ("B title", a.GetTitle());
    // The source grows while it is being read here, so the copy has to end at what was there
    // before the call: x y becomes x y x y and no more.
    a.Append(a);
    EXPECT_EQ("x y x y", Describe(a));
}

TEST(DocMergeTest, AppendDocumentOnlyNormalisesTheSource) {
    DocEntry target("t");
    Make(target.Content(), "/d/t.htm", "A:intro t /A");
    DocEntry source("s");
    Make(source.Content(), "/d/s.htm", "A:intro s /A B open");
    // The open B in the source gains its end mark, but its anchor is still called intro. The
    // renaming to intro_1 shows up in the target alone, so the merge must work on a copy of the
    // source's elements.
    target.AppendDocument(source);
    EXPECT_EQ("A:intro s /A B open /B", Describe(source.Content()));
    EXPECT_EQ("A:intro t /A FM:/d/s.htm A:intro_1 s /A B open /B", Describe(target.Content()));
}

TEST(DocMergeTest, References) {
    DocContent content;
    Make(content, "/docs/main.htm",
         "L:sub/x.htm a /A L:http://web/x.htm b /A L:MAILTO:me@host c /A L:X.HTM d /A "
         "L:x.htm e /A L:../up.htm f /A L:/abs/y.htm g /A L:ftp://host/z h /A L:#local i /A "
         "L:host//w.htm j /A L:host\\\\v.htm k /A");
    StringList references;
    // An entry left in the list from before must be gone afterwards, which shows that the call
    // empties the list first.
    references.AddString("stale");
    // Relative targets are joined with /docs/, and "../up.htm" becomes /up.htm. Links with http:
    // or mailto: in any case and links within the document are left out, while ftp: stays. X.HTM
    // and x.htm count as the same file, so the first spelling is listed and the second dropped.
    content.CollectReferences(references);
    std::string lines;
    for (auto* line = static_cast<TextItem*>(references.GetFirst()); line != nullptr;
         line = static_cast<TextItem*>(line->GetNext())) {
        lines += std::string(line->GetText()) + "\n";
    }
    // A target with two slashes or two backslashes in a row is not relative to the document.
    EXPECT_EQ(
        "/docs/sub/x.htm\n/docs/X.HTM\n/up.htm\n/abs/y.htm\nftp://host/z\nhost//w.htm\n"
        "host\\\\v.htm\n",
        lines);

    // Without a file name there is no directory to join with, so the target is listed as written.
    DocContent unnamed;
    Build(unnamed, "L:x.htm a /A");
    unnamed.CollectReferences(references);
    ASSERT_EQ(1, references.GetCount());
    EXPECT_STREQ("x.htm", static_cast<TextItem*>(references.GetFirst())->GetText());

    DocContent atRoot;
    Make(atRoot, "/main.htm", "L:x.htm a /A");
    atRoot.CollectReferences(references);
    ASSERT_EQ(1, references.GetCount());
    EXPECT_STREQ("/x.htm", static_cast<TextItem*>(references.GetFirst())->GetText());
}

TEST(DocMergeTest, LinkFindsAnAnchorThatOpensTheTargetFile) {
    // The book begins with a's own top; b's top, merged after it, is now top_1 but still has
    // the first name top. A link to a.htm#top must land on a's anchor.
    DocContent book;
    Make(book, "/d/a.htm", "A:top a /A");
    DocContent b;
    Make(b, "/d/b.htm", "A:top b /A");
    book.Append(b);
    DocContent c;
    Make(c, "/d/c.htm", "L:a.htm#top back /A");
    c.Append(book);
    EXPECT_EQ(0u, Describe(c).rfind("L:#top back /A", 0)) << Describe(c);
}
