/*
 * Runs XML and HTML statements in a script and then inspects what they left in the interpreter's
 * environment. Definitions are looked up by name in XmlAccessList, and the page content comes from
 * a pool in the object store. Written joins the two by writing the pool through a definition, and
 * Page supplies the fixed frame for the expected lines. The script has to run first, since the
 * lookups read the state it leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterCoreScript.h"
#include "datastores/objects/ObjectStoreState.h"
#include "documents/xml/XmlAccessList.h"
#include "engine/ProgramEnvironment.h"

namespace {

// A variable that belongs to no script and merely collects the lines WriteXml produces. Profile
// sections play no part in that, so the override is empty.
class PageLines final : public ScriptVariable {
public:
    PageLines() : ScriptVariable(nullptr) {}
    void SetProfileSection(const TextString& /*section*/) override {}
};

// GoogleTest builds a new fixture for each test, so definitions and pools do not pass from one
// test to another; several runs inside one test do share the interpreter.
class XmlHtmlStatementsTest : public ::testing::Test {
protected:
    InterpreterCoreScript script;

    // The lines of a page titled "T": the extra head lines, then the body lines.
    static std::vector<std::string> Page(const std::vector<std::string>& head,
                                         const std::vector<std::string>& body) {
        // These five lines put the title text at index 3. Without extra head lines the body starts
        // at index 7, which the headline test relies on when it reads single lines.
        std::vector<std::string> lines{"<HTML>", "<HEAD>", "<TITLE>", "T", "</TITLE>"};
        lines.insert(lines.end(), head.begin(), head.end());
        lines.insert(lines.end(), {"</HEAD>", "<BODY>"});
        lines.insert(lines.end(), body.begin(), body.end());
        lines.insert(lines.end(), {"</BODY>", "</HTML>"});
        return lines;
    }

    // The pool written through the named definition of the latest run.
    std::vector<std::string> Written(const char* definitionName, const char* poolName) {
        ProgramEnvironment& environment = script.Environment();
        XmlAccess* definition = environment.Family<XmlAccessList>().Find(definitionName);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the null pointer is kept away from WriteXml below.
        EXPECT_NE(definition, nullptr);
        ObjectStore& store = environment.Family<ObjectStoreState>().GetStore();
        PageLines lines;
        TextString status;
        if (definition != nullptr) {
            definition->WriteXml(&lines, store.FindPool(poolName), "", nullptr, status);
        }
        // If the definition was not found, nothing has set the status, so this check fails as
        // well.
        EXPECT_STREQ(status.GetText(), "OK");
        std::vector<std::string> written;
        // The lines form a linked list owned by the local variable; copying each text into a
        // std::string lets the result outlive it.
        for (auto* line = lines.GetFirstLine(); line != nullptr;
             line = static_cast<const TextLine*>(line->GetNext())) {
            written.emplace_back(line->GetText().GetText());
        }
        return written;
    }
};

// Elements stay open across statements until something closes them. FONT, B and the paragraph are
// still open after the list, and the next HTML BODY closes them from the innermost outwards. TAG
// with SINGLE writes HR without an end tag and leaves nothing open.
TEST_F(XmlHtmlStatementsTest, AnHtmlDefinitionWritesThePageTheStatementsBuilt) {
    ASSERT_EQ(
        script.Run(
            "XML \"page\" DEFINE HTML; "
            "HTML CREATE TITLE \"T\" HEADLINE \"H\"; "
            "HTML TXT \"one\" TXT \"two\" PAR TXT \"x\" HREF \"sub\\a.htm\" ANCHOR \"#n\" BR; "
            "HTML TAG \"FONT\" SET \"COLOR\" TO \"red\", \"B\" TXT \"bold\"; "
            "HTML LIST ITEM TXT \"item\" ENDLIST TAG \"HR\" SINGLE; "
            "HTML BODY TABLE ROW COL NOPAR LABEL \"L\"; "
            "HTML BODY IMAGE \"pics\\i.gif\" CENTER HEIGHT \"5\"; "),
        0)
        << script.message.GetText();
    // Backslashes in HREF and image paths become slashes, and the "#" in front of an anchor name
    // is dropped. HREF and ANCHOR both wrap the same text, with the anchor inside the link. A
    // centred image gets an aligned paragraph where the table before it gets a DIR block.
    // Attributes that were not given, such as the table's spacing, appear with their defaults.
    EXPECT_EQ(
        Written("page", "html"),
        Page({}, {"<H1>",
                  "H",
                  "</H1>",
                  "one",
                  "two",
                  "<P>",
                  "<A HREF=\"sub/a.htm\"><A NAME=\"n\">x</A></A>",
                  "<BR>",
                  "<FONT COLOR=\"red\">",
                  "<B>",
                  "bold",
                  "<UL>",
                  "<LI>",
                  "item",
                  "</LI>",
                  "</UL>",
                  "<HR>",
                  "</B>",
                  "</FONT>",
                  "</P>",
                  "<DIR>",
                  "<TABLE BORDER=\"0\" CELLSPACING=\"5\" CELLPADDING=\"5\" BGCOLOR=\"#e6e6e6\">",
                  "<TR>",
                  "<TD VALIGN=\"TOP\">",
                  "<TD VALIGN=\"TOP\">",
                  "<P>",
                  "<I>",
                  "L",
                  "</I>",
                  "</P>",
                  "</TD>",
                  "</TR>",
                  "</TABLE>",
                  "</DIR>",
                  "<P ALIGN=\"CENTER\">",
                  "<IMG BORDER=\"0\" HEIGHT=\"5\" SRC=\"pics/i.gif\">",
                  "</P>"}));
}

// Uses the options the previous test leaves out, mostly one statement for each group, so a wrong
// line in the page points to its statement. Options that compete are included on purpose: WHITE
// wins over BGCOLOR "#123" and gives "#ffffff".
TEST_F(XmlHtmlStatementsTest, TheOptionsOfEachStatementReachThePage) {
    ASSERT_EQ(
        script.Run(
            "XML \"page\" DEFINE HTML; "
            "HTML CREATE TITLE \"T\" STYLE \"s.css\"; "
            "HTML HEADLINE \"Top\" LEVEL 3 ANCHOR \"top\" TXT \"m\" ANCHOR \"#m\" COM \"note\"; "
            "LIST L = \"l1\", \"l2\"; HTML BODY ITALIC TXT LIST(L) END CODE COM LIST(L); "
            "HTML BODY LIST ORDERED ITEM ENDLIST; "
            "HTML BODY TABLE BORDER \"2\" CELLSPACING \"3\" CELLPADDING \"4\" BGCOLOR \"#123\"; "
            "HTML BODY TABLE WHITE BGCOLOR \"#123\"; "
            "HTML BODY IMAGE \"a.gif\" BORDER \"1\" WIDTH \"7\" PAR IMAGE \"b.gif\" INLINE; "
            "HTML PRE TXT \"p\"; "),
        0)
        << script.message.GetText();
    // The style sheet is the only extra head line. A list given to TXT becomes separate lines,
    // while the same list given to COM forms a single comment that spans two lines. END closes the
    // italic part, so CODE follows it instead of nesting inside. A table without rows has its end
    // tag on the same line.
    EXPECT_EQ(
        Written("page", "html"),
        Page(
            {"<LINK REL=\"STYLESHEET\" TYPE=\"text/css\" HREF=\"s.css\">"},
            {"<H3>",
             "<A NAME=\"top\">Top</A>",
             "</H3>",
             "<A NAME=\"m\">m</A>",
             "<!note>",
             "<I>",
             "l1",
             "l2",
             "</I>",
             "<CODE>",
             "<!l1",
             "l2>",
             "</CODE>",
             "<OL>",
             "<LI>",
             "</OL>",
             "<DIR>",
             "<TABLE BORDER=\"2\" CELLSPACING=\"3\" CELLPADDING=\"4\" BGCOLOR=\"#123\"></TABLE>",
             "</DIR>",
             "<DIR>",
             "<TABLE BORDER=\"0\" CELLSPACING=\"5\" CELLPADDING=\"5\" BGCOLOR=\"#ffffff\"></TABLE>",
             "</DIR>",
             "<DIR>",
             "<IMG BORDER=\"1\" WIDTH=\"7\" SRC=\"a.gif\">",
             "</DIR>",
             "<P>",
             "<IMG BORDER=\"0\" SRC=\"b.gif\">",
             "</P>",
             "<DIR>",
             "<PRE>",
             "p",
             "</PRE>",
             "</DIR>"}));
}

// CREATE is given no TITLE here, so the first headline serves as the title and also appears in the
// body. The second one finds the title filled and goes to the body only.
TEST_F(XmlHtmlStatementsTest, AHeadlineFillsAnEmptyTitleOnly) {
    ASSERT_EQ(script.Run("XML \"page\" DEFINE HTML; "
                         "HTML CREATE HEADLINE \"First\" LEVEL 2 HEADLINE \"Second\"; "),
              0)
        << script.message.GetText();
    const std::vector<std::string> lines = Written("page", "html");
    // Stops the test before the fixed indexes below could read past the end; the highest one is
    // 11.
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[3], "First");
    // Each headline takes three lines, so the first occupies 7 to 9 and the second starts at 10.
    // The second names no LEVEL and is still written as H2.
    EXPECT_EQ(lines[7], "<H2>");
    EXPECT_EQ(lines[10], "<H2>");
    EXPECT_EQ(lines[11], "Second");
}

TEST_F(XmlHtmlStatementsTest, DefineStartsFromTheDefaultsAndTagDeclaresRules) {
    ASSERT_EQ(script.Run("XML \"x\" DEFINE STRICT NOXMLTAG INDENT XMLTAG \"TAG\"; "
                         "XML \"x\" TAG \"r\" MAIN CONTAINS \"b\", \"c\" KEYWORDS \"id\"; "
                         "XML \"x\" TAG \"b\" TEXT CLOSE; "
                         "XML \"gone\" DEFINE; XML \"gone\" CLEAR; "),
              0)
        << script.message.GetText();
    XmlAccessList& list = script.Environment().Family<XmlAccessList>();
    // CLEAR removed this definition. The blanks around the name do not explain the null result,
    // because the next lookup finds "x" in spite of them.
    EXPECT_EQ(list.Find(" gone "), nullptr);
    XmlAccess* definition = list.Find(" x ");
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(definition->settings.strict);
    EXPECT_TRUE(definition->settings.restricted);
    EXPECT_FALSE(definition->settings.writeProlog);
    EXPECT_STREQ(definition->GetFieldNames().tagField.GetText(), "TAG");
    // The rule was declared as "r", so finding it as "R" shows that tag names ignore case when
    // DEFINE has no CASE option.
    const XmlTagDefinition* r = definition->FindTagDefinition(TextString("R"));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->main);
    EXPECT_EQ(r->contains.size(), 2u);
    EXPECT_EQ(r->keywords.GetCount(), 1);
    EXPECT_TRUE(definition->FindTagDefinition(TextString("b"))->inlineTag);

    // Both DEFINE statements stand in one run, so it is the second DEFINE itself that resets
    // STRICT and not the start of a new run.
    ASSERT_EQ(script.Run("XML \"x\" DEFINE STRICT; "
                         "XML \"x\" DEFINE; "),
              0)
        << script.message.GetText();
    // The definition is looked up again because the pointer from the first run may no longer be
    // valid after the name was defined anew.
    definition = script.Environment().Family<XmlAccessList>().Find("x");
    ASSERT_NE(definition, nullptr);
    EXPECT_FALSE(definition->settings.strict);
    // The tag rules of the first run are gone too, not just the switches.
    EXPECT_EQ(definition->FindTagDefinition(TextString("r")), nullptr);
}

// Every DEFINE option turns its setting away from the default that a DEFINE without it keeps.
TEST_F(XmlHtmlStatementsTest, EachDefineOptionChangesItsSetting) {
    ASSERT_EQ(script.Run("XML \"plain\" DEFINE; "
                         "XML \"all\" DEFINE CASE SINGLE STRICT NOCOMMENTBLANK NOQUOTES NOCOMMENT "
                         "EMPTYENDTAGS SIMPLECONVERT SIMPLETAGS INDENT SPLIT NOEMPTY NOXMLTAG "
                         "AUTOEND NOTRIM WIDTH \" 72 \" XMLTYPE \"KIND\" XMLVALUE \"LINES\" "
                         "KEYMASK \"A*\" COMMENT \"<%\" TO \"%>\"; "),
              0)
        << script.message.GetText();
    XmlAccessList& list = script.Environment().Family<XmlAccessList>();
    XmlAccess* plain = list.Find("plain");
    XmlAccess* all = list.Find("all");
    ASSERT_TRUE(plain != nullptr && all != nullptr);
    // Gathers the switches in a fixed order so that two definitions can be compared as a whole.
    // The last entry comes from the field names and not from the settings: CASE has to change both
    // places, which is why 15 switch options account for 16 entries.
    const auto flags = [](XmlAccess& definition) {
        const XmlReader::Settings& s = definition.settings;
        return std::vector<bool>{
            s.caseSensitive,  s.single,   s.strict,       s.commentBlank,
            s.quotesRequired, s.comments, s.emptyEndTags, s.simpleConvert,
            s.simpleTags,     s.indent,   s.split,        s.keepEmptyValues,
            s.writeProlog,    s.autoEnd,  s.trim,         definition.GetFieldNames().caseSensitive};
    };
    EXPECT_EQ(flags(*plain),
              (std::vector<bool>{false, false, false, true, true, true, false, false, false, false,
                                 false, true, true, false, true, false}));
    // With every default inverted, an option that has no effect or changes the wrong switch shows
    // up as a difference. A switch added to the lambda also needs its default in the list above
    // and an option in the "all" definition.
    std::vector<bool> flipped = flags(*plain);
    flipped.flip();
    EXPECT_EQ(flags(*all), flipped);
    EXPECT_EQ(plain->settings.width, 0);
    // Blanks around the number are accepted, unlike the trailing word in the last case of this
    // test.
    EXPECT_EQ(all->settings.width, 72);
    const XmlFieldNames& fields = all->GetFieldNames();
    EXPECT_EQ(std::string(fields.typeField.GetText()) + " " + fields.valueField.GetText() + " " +
                  fields.keyMask.GetText(),
              "KIND LINES A*");
    // COMMENT with two texts sets the marks that enclose a comment, independently of NOCOMMENT,
    // which the same statement uses to turn the comments switch off.
    EXPECT_EQ(std::string(all->settings.commentStart.GetText()) + " " +
                  all->settings.commentEnd.GetText(),
              "<% %>");
    // A width text that is more than a number is no width: the program stops.
    EXPECT_EQ(script.Evaluate("XML \"bad\" DEFINE WIDTH \"72 columns\"; R = 1;", "R"),
              "<WIDTH \"72 columns\" is not a whole number up to 2147483647>");
}

}  // namespace
