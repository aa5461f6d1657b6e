/*
 * Checks the reading and writing of XML over an object store: lines go in through a line variable,
 * become a tree of objects in one pool, and come out again as lines or as a file. Reading is
 * judged by a status text and a compact description of the tree, writing by the exact lines or
 * bytes. Settings and tag declarations belong to the fixture's one definition, so within a test
 * they stay in force for the following reads and writes until changed, and the order of the steps
 * matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DocFormatTestSupport.h"
#include "datastores/objects/ObjectStore.h"
#include "documents/xml/XmlAccess.h"
#include "support/TempDirectory.h"

using doctest::LinesVariable;

namespace {

// A store with one pool that definitions read into and write from.
class XmlFixture : public ::testing::Test {
protected:
    // Must stay the first member: pool and definition are initialised from it in the order of
    // declaration, and it is destroyed after them.
    ObjectStore store;
    ObjectPool* pool = store.GetOrCreatePool("doc");
    XmlAccess definition{TextString("test"), store};

    // The status of reading the lines into the pool.
    std::string Read(const std::vector<std::string>& input) {
        LinesVariable lines(input);
        TextString status;
        // The empty name goes with the line variable; tests that read a file pass nullptr and a
        // path instead. A read replaces what the pool held, so tests read several times in a row
        // without clearing it.
        definition.ReadXml(&lines, *pool, "", nullptr, status);
        return status.GetText();
    }

    // Gives the lines written for the whole pool and expects the write to succeed; tests of
    // failing writes call WriteXml themselves to see the status.
    std::vector<std::string> Write() {
        LinesVariable lines;
        TextString status;
        definition.WriteXml(&lines, pool, "", nullptr, status);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used
        // in a function that has a result.
        EXPECT_STREQ(status.GetText(), "OK");
        return lines.Lines();
    }

    // The pool's tree: tag[attribute=line|line]{children}, 'text lines', #comment lines#.
    std::string Tree() const { return Describe(*pool); }

    // Joins the lines of a field with "|", so that x and y give x|y. A field that does not exist
    // gives the same empty text as one whose lines are empty.
    static std::string Lines(const StoreObject& object, const char* field) {
        std::string text;
        const ObjectField* found = object.FindField(field);
        for (auto* line = found != nullptr ? found->GetFirstLine() : nullptr; line != nullptr;
             line = line->Next()) {
            text += (text.empty() ? "" : "|") + std::string(line->text.GetText());
        }
        return text;
    }

    // Describes the children of the object, not the object itself, so that a call for the pool
    // gives the whole tree. It calls itself for the content of an element: <r a='1'>x</r> becomes
    // r[a=1]{'x'}.
    static std::string Describe(const StoreObject& object) {
        std::string text;
        for (const StoreObject* child = object.GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            if (!text.empty()) {
                text += " ";
            }
            // An object that is neither text nor comment counts as an element. For the two others
            // the loop goes on at once, so objects below a text or a comment do not show in the
            // description.
            const std::string type = Lines(*child, "XMLTYPE");
            if (type == "TXT") {
                text += "'" + Lines(*child, "XMLVALUE") + "'";
                continue;
            }
            if (type == "COM") {
                text += "#" + Lines(*child, "XMLVALUE") + "#";
                continue;
            }
            text += Lines(*child, "XMLTAG");
            // Whatever field is not the tag is printed as an attribute, in the order of the
            // fields. The expected trees therefore also check that attributes keep their order in
            // the source.
            for (ObjectField* field = child->GetFirstField(); field != nullptr;
                 field = field->NextField()) {
                if (!field->GetName().IsEqual("XMLTAG")) {
                    text += "[" + std::string(field->GetName().GetText()) + "=" +
                            Lines(*child, field->GetName().GetText()) + "]";
                }
            }
            if (child->GetFirstChild() != nullptr) {
                text += "{" + Describe(*child) + "}";
            }
        }
        return text;
    }

    // Adds an element below the parent; the pool itself serves as parent for the top level. The
    // store answers a creation with an id, so the object has to be looked up to be returned.
    StoreObject* Element(StoreObject* parent, const char* tag) {
        const int32_t id = store.CreateObject("doc", parent->GetId(), "XMLTAG", tag, nullptr);
        return store.FindObject(id);
    }
    // A comment takes two steps, since creation sets one field: first the type that marks it, then
    // its line as XMLVALUE.
    void Comment(StoreObject* parent, const char* line) {
        const int32_t id = store.CreateObject("doc", parent->GetId(), "XMLTYPE", "COM", nullptr);
        store.SetFieldValue(id, "XMLVALUE", line, nullptr, false, 0);
    }
    // Built like a comment but with type TXT, and returned so that a test can hang an object below
    // it.
    StoreObject* Text(StoreObject* parent, const char* line) {
        const int32_t id = store.CreateObject("doc", parent->GetId(), "XMLTYPE", "TXT", nullptr);
        store.SetFieldValue(id, "XMLVALUE", line, nullptr, false, 0);
        return store.FindObject(id);
    }
    // An attribute is a plain field of the element's object, under the attribute's own name. That
    // is why an attribute called XMLTAG has to be refused when reading.
    void Attribute(StoreObject* object, const char* name, const char* value) {
        store.SetFieldValue(object->GetId(), name, value, nullptr, false, 0);
    }
};

struct ReadCase {
    // Two strings are two lines of XML, with the line end between them. Error positions count from
    // 1 within one such string.
    std::vector<std::string> input;
    std::string expected;  // the tree, or the status of a failed read
};

TEST_F(XmlFixture, ReadsTheDialectAndRejectsWhatLiesOutsideIt) {
    // Input without lines, or with blank ones, gives an empty tree. In <r></s> the reported
    // position 7 is the ">" behind the wrong name, and in <r a=b/> position 6 is the b where a
    // quote was due. The DOCTYPE rows that succeed expect a bare r, because declarations are
    // checked but leave nothing in the tree.
    const std::vector<ReadCase> cases = {
        {{}, ""},
        {{"   ", ""}, ""},
        {{"<?xml version = '1.0'?>", "<r a=\"1\" b='x y'/>"}, "r[a=1][b=x y]"},
        {{"<?xml encoding='UTF-8'?><r/>"},
         "Error reading XML data: Missing 'version' at position 7 in line 1: <?xml "
         "encoding='UTF-8'?><r/>"},
        {{"<?xml version '1.0'?><r/>"},
         "Error reading XML data: Missing equal sign at position 15 in line 1: <?xml version "
         "'1.0'?><r/>"},
        {{"<?xml version=''?><r/>"},
         "Error reading XML data: Illegal version number format at position 16 in line 1: <?xml "
         "version=''?><r/>"},
        {{"<?xml version='1.0' standalone 'yes'?><r/>"},
         "Error reading XML data: Missing equal sign at position 32 in line 1: <?xml "
         "version='1.0' standalone 'yes'?><r/>"},
        {{"<?xml version='1.0'<r/>"},
         "Error reading XML data: Missing end ('?>') after <?xml tag at position 20 in line 1: "
         "<?xml version='1.0'<r/>"},
        {{"<?xml version = 1.0?><r/>"},
         "Error reading XML data: Missing quote before version number at position 17 in line "
         "1: <?xml version = 1.0?><r/>"},
        {{"<?xml version='1.0\"?><r/>"},
         "Error reading XML data: Missing quote after version number at position 19 in line 1: "
         "<?xml version='1.0\"?><r/>"},
        {{"<?xml version='1.0' encoding=UTF-8?><r/>"},
         "Error reading XML data: Illegal value of 'encoding' in <?xml tag at position 30 in "
         "line 1: <?xml version='1.0' encoding=UTF-8?><r/>"},
        {{"<r><?pi never ends</r>"},
         "Error reading XML data: Missing '?>' after processing instruction at end of input"},
        {{"<r/>", "<!-- c -->"},
         "Error reading XML data: XML input has improper ending at position 1 in line 2: <!-- c "
         "-->"},
        {{"<r>", "text"}, "Error reading XML data: Missing end tag after <r> at end of input"},
        {{"<r></s>"},
         "Error reading XML data: End tag name should be 'r' at position 7 in line 1: <r></s>"},
        // Zero bytes are passed over; the position counts them.
        {{std::string("<r\0 a='1'>\0</r>", 15)}, "r[a=1]"},
        {{std::string("<r>\0</s>\0\0", 10)},
         "Error reading XML data: End tag name should be 'r' at position 10 in line 1: <r>"},
        {{"<r><!x></r>"},
         "Error reading XML data: Missing tag name at position 5 in line 1: <r><!x></r>"},
        {{"<r a=b/>"},
         "Error reading XML data: Missing value of 'a' keyword at position 6 in line 1: <r "
         "a=b/>"},
        {{"<r a 'b'/>"},
         "Error reading XML data: Missing equal sign at position 6 in line 1: <r a 'b'/>"},
        {{"<r a='b/>"}, "Error reading XML data: Missing ending quote at end of input"},
        {{"<r a='x&y&lt;'/>"}, "r[a=x&y<]"},
        {{"<r\ta='1'\r\tb='2'\t/>"}, "r[a=1][b=2]"},
        // A tag name must follow '<' on its line.
        {{"<r>", "<", "/r>"}, "Error reading XML data: Missing tag name at start of line 3: /r>"},
        {{"<r>&#65;&#x41;&lt;&#252;&nosuch; &amp</r>"}, "r{'AA<\xC3\xBC&nosuch; &amp'}"},
        {{"<r>&#xfc;&#xFC;&#x4a;&#x4A;&#X41;&#90;</r>"}, "r{'\xC3\xBC\xC3\xBCJJAZ'}"},
        // What names no character stays as written.
        {{"<r>&#6a;&#;&#x;&a#b;&#x4g;</r>"}, "r{'&#6a;&#;&#x;&a#b;&#x4g;'}"},
        {{"<r><![CDATA[<a>", "&b]]></r>"}, "r{'<a>\n&b'}"},
        {{"<r><![CDATA[a]>b]c]]><![CDATA[]]></r>"}, "r{'a]>b]c'}"},
        {{"<!-- one", "  two -->", "<r>", "  x", "    y", "</r>"}, "#one| two# r{'x|y'}"},
        {{"<!-- ", " ", "one", " -->", "<r/>"}, "#one# r"},
        {{"<!-- one -->", "<!-- two -->", "<r>x<!-- three --></r>"}, "#one# #two# r{'x' #three#}"},
        {{"<r a='x", "   y'/>"}, "r[a=x|y]"},
        {{"<!DOCTYPE r SYSTEM 'r.dtd' [", "<!ELEMENT r (#PCDATA|b)*>", "<!ELEMENT b ((c|d)+,e?)>",
          "<!ATTLIST r id ID #REQUIRED k (x|y) 'x'>", "<!-- dropped -->", "]>", "<r/>"},
         "r"},
        {{"<!DOCTYPE r [<!ENTITY e SYSTEM 'x' NDATA n >]><r/>"}, "r"},
        {{"<!DOCTYPE r [<!ATTLIST r k CDATA #FIXED 'x'>]><r/>"}, "r"},
        {{"<?xml?><r/>"},
         "Error reading XML data: Missing 'version' at position 6 in line 1: <?xml?><r/>"},
        {{"<!DOCTYPE r [<!ELEMENT r (a,b>]><r/>"},
         "Error reading XML data: Missing ')' after contents specification at position 30 in "
         "line 1: <!DOCTYPE r [<!ELEMENT r (a,b>]><r/>"},
        {{"<!DOCTYPE r SYSTEM><r/>"},
         "Error reading XML data: Missing or illegal SYSTEM name at position 19 in line 1: "
         "<!DOCTYPE r SYSTEM><r/>"},
        {{"<!DOCTYPE r PUBLIC ><r/>"},
         "Error reading XML data: Missing or illegal PUBLIC name at position 20 in line 1: "
         "<!DOCTYPE r PUBLIC ><r/>"},
        {{"<!DOCTYPE r [<!ATTLIST r k NOTATION (a|)>]><r/>"},
         "Error reading XML data: Missing name after '|' in NOTATION definition at position 40 "
         "in line 1: <!DOCTYPE r [<!ATTLIST r k NOTATION (a|)>]><r/>"},
    };
    // The rows share one pool and one definition, so a row that follows a failed read also shows
    // that nothing was left over from it.
    for (const ReadCase& test : cases) {
        const std::string status = Read(test.input);
        // A status other than OK stands in for the tree, so one column serves both outcomes, and a
        // read that fails unexpectedly shows its reason in the test output.
        EXPECT_EQ(status == "OK" ? Tree() : status, test.expected)
            << (test.input.empty() ? "" : test.input[0]);
    }
}

// Declarations and tags that break off are refused with what is missing, although the tree keeps
// nothing of a declaration.
TEST_F(XmlFixture, MalformedDeclarationsAndTagsAreRefusedWithTheirReason) {
    // Puts the declaration into a document that is otherwise correct, so that the reported reason
    // can come from the declaration alone.
    const auto inDoctype = [](const std::string& declaration) {
        return "<!DOCTYPE r [" + declaration + "]><r/>";
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<? x?><r/>", "Missing name of processing instruction"},
        {"<?xml", "Missing 'version'"},
        {"<!DOCTYPE ><r/>", "Missing or illegal DOCTYPE name"},
        {"<!DOCTYPE r [<!ELEMENT r EMPTY>><r/>", "Missing ']' after DOCTYPE declaration"},
        {"<!DOCTYPE r SYSTEM 'r.dtd' x><r/>", "Missing '>' after DOCTYPE declaration"},
        {inDoctype("<!NOTATION >"), "Missing or illegal name in NOTATION declaration"},
        {inDoctype("<!NOTATION n 'x'>"), "Missing SYSTEM or PUBLIC in NOTATION declaration"},
        {inDoctype("<!NOTATION n SYSTEM 'x' y>"), "Missing '>' after NOTATION declaration"},
        {inDoctype("<!ENTITY 'x'>"), "Missing or illegal name in ENTITY declaration"},
        {inDoctype("<!ENTITY e>"), "Missing value in ENTITY declaration"},
        {inDoctype("<!ENTITY e SYSTEM 'x' NDATA >"), "Missing name after NDATA"},
        {inDoctype("<!ENTITY e 'x' y>"), "Missing '>' after ENTITY declaration"},
        {inDoctype("<!ELEMENT (a)>"), "Missing or invalid name in ELEMENT declaration"},
        {inDoctype("<!ELEMENT r (#PCDATA|)*>"), "Missing or illegal name after '|'"},
        {inDoctype("<!ELEMENT r (#PCDATA|b)>"), "Missing ')*' after contents specification"},
        {inDoctype("<!ELEMENT r (#PCDATA|b>"), "Missing ')' after contents specification"},
        {inDoctype("<!ELEMENT r EMPTY x>"), "Missing '>' after ELEMENT declaration"},
        {inDoctype("<!ELEMENT r ()>"), "Missing choice/seq definition"},
        {inDoctype("<!ELEMENT r (a|)>"), "Illegal syntax in ELEMENT definition"},
        {inDoctype("<!ELEMENT r (a,())>"), "Illegal syntax in ELEMENT definition"},
        {inDoctype("<!ATTLIST >"), "Missing ATTLIST name"},
        {inDoctype("<!ATTLIST r k CDATA #IMPLIED 'x'>"), "Missing '>' after ATTLIST declaration"},
        {inDoctype("<!ATTLIST r k NOTATION a>"), "Missing '(' after 'NOTATION'"},
        {inDoctype("<!ATTLIST r k NOTATION ()>"), "Missing name in NOTATION definition"},
        {inDoctype("<!ATTLIST r k NOTATION (a b)>"), "Missing ')' after NOTATION definition"},
        {inDoctype("<!ATTLIST r k x>"), "Missing '(' before enumeration"},
        {inDoctype("<!ATTLIST r k ()>"), "Missing token in enumeration definition"},
        {inDoctype("<!ATTLIST r k (a|)>"), "Missing token after '|' in enumeration definition"},
        {inDoctype("<!ATTLIST r k (a b)>"), "Missing ')' after enumeration"},
        {inDoctype("<!ATTLIST r k CDATA>"), "Missing value in DEFAULT definition"},
        {"<r a='1'?>", "Missing '>' (end) in tag 'r'"},
        {"<r><!-- never ends", "Missing '-->' (end comment) marker"},
        // An attribute named as the field that holds the tag would overwrite the tag.
        {"<r XMLTAG='x'/>", "Cannot set value of 'XMLTAG' keyword"},
        {"<r xmltag='x'/>", "Cannot set value of 'xmltag' keyword"},
        {"<r><![CDATA[x</r>", "Missing ']]>' (CDATA end tag)"},
        {"<r></>", "Missing end tag name, should be 'r'"},
        {"<r></r x>", "Missing '>' after end tag"},
    };
    for (const auto& [input, reason] : cases) {
        const std::string status = Read({input});
        const std::string prefix = "Error reading XML data: ";
        // The last " at " starts the place, be it a position or the end of input. For <?xml the
        // prefix takes 24 characters and " at " stands at 41, which leaves the 17 characters of
        // "Missing 'version'". The status may quote the input line after the place, so no input in
        // the table may contain " at " itself.
        const size_t end = status.rfind(" at ");
        // A status without the prefix or the place, such as OK, is compared whole, so that the
        // failure shows what really came back.
        EXPECT_EQ(status.starts_with(prefix) && end != std::string::npos
                      ? status.substr(prefix.size(), end - prefix.size())
                      : status,
                  reason)
            << input;
    }
}

// What other tools write: the full XML declaration in either quote, a byte-order mark,
// processing instructions, entity, notation and PUBLIC declarations, and &apos;. What the tree
// has no place for is read and dropped.
TEST_F(XmlFixture, ReadsWhatOtherToolsWrite) {
    // The rows place processing instructions before, inside and after the document element and
    // within the DOCTYPE. After the document element <?done?> is accepted, whereas a comment there
    // is an improper ending, as the first table of cases shows.
    const std::vector<ReadCase> cases = {
        // as xmllint --format writes it
        {{"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
          "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>",
          "<!DOCTYPE order PUBLIC \"-//Frelk//DTD Order//EN\" \"order.dtd\" [",
          "<!NOTATION png SYSTEM \"image/png\" >", "<!ENTITY co \"Frelk developers\">",
          "<!ENTITY logo SYSTEM \"logo.png\" NDATA png>", "]>",
          "<order id=\"7\" note=\"it's &quot;fine&quot;\">", "  <?app keep?>",
          "  <item>caf\xC3\xA9 &amp; it&apos;s</item>", "  <!-- c -->", "</order>", "<?done?>"},
         "order[id=7][note=it's \"fine\"]{item{'caf\xC3\xA9 & it's'} #c#}"},
        {{"\xEF\xBB\xBF<r a='&apos;'/>"}, "r[a=']"},
        // Only the first line's mark is none of the text.
        {{"<r>", "\xEF\xBB\xBFx</r>"}, "r{'\xEF\xBB\xBFx'}"},
        {{"<?xml-stylesheet href='s.xsl'?>", "<r/>"}, "r"},
        {{"<?xml version='1.0' standalone='no' ?>", "<!DOCTYPE html PUBLIC '-//W3C//DTD X//EN'>",
          "<!-- c --><?pi?><r/>"},
         "#c# r"},
        {{"<!DOCTYPE r [<!ENTITY % p 'x'><?pi in subset?><!NOTATION n PUBLIC 'n'>]><r/>"}, "r"},
        // as a hand-written page often has it: keywords in lower case
        {{"<!doctype r system 'r.dtd' [<!attlist r a cdata #implied>]>", "<r><![cdata[az]]></r>"},
         "r{'az'}"},
    };
    for (const ReadCase& test : cases) {
        const std::string status = Read(test.input);
        EXPECT_EQ(status == "OK" ? Tree() : status, test.expected) << test.input[0];
    }
}

TEST_F(XmlFixture, UnquotedValuesAndSingleLineValuesFollowTheirSettings) {
    definition.settings.quotesRequired = false;
    // An unquoted value runs up to the ">", so the slash becomes part of it. The element is then
    // not empty and needs the end tag on the second line.
    EXPECT_EQ(Read({"<r a=b/>", "</r>"}), "OK");
    EXPECT_EQ(Tree(), "r[a=b/]");
    // With single on, a value that crosses a line end becomes one line and keeps the blanks of the
    // second line. With it off, the same input gives the two lines x and y, without those blanks.
    definition.settings.single = true;
    EXPECT_EQ(Read({"<r a='x", "   y'/>"}), "OK");
    EXPECT_EQ(Tree(), "r[a=x   y]");

    // A value of several lines is written over as many lines, or with SINGLE as its first.
    definition.settings.single = false;
    definition.settings.writeProlog = false;
    // Read anew with single off, because the tree still holds the joined value, and a value of one
    // line could not show how several are written.
    EXPECT_EQ(Read({"<r a='x", "y'/>"}), "OK");
    EXPECT_EQ(Tree(), "r[a=x|y]");
    EXPECT_EQ(Write(), (std::vector<std::string>{"<r a=\"x", "y\">", "</r>"}));
    definition.settings.single = true;
    EXPECT_EQ(Write(), (std::vector<std::string>{"<r a=\"x\">", "</r>"}));
}

TEST_F(XmlFixture, ACommentLosesOnlyTheBlankBeforeItsEndAndThatOnlyWhenSetSo) {
    EXPECT_EQ(Read({"<!--one--><!-- two --><r/>"}), "OK");
    EXPECT_EQ(Tree(), "#one# #two# r");
    // The setting governs the blank before the end marker alone. The one after the start marker is
    // dropped either way, so " two " becomes "two ".
    definition.settings.commentBlank = false;
    EXPECT_EQ(Read({"<!-- two --><r/>"}), "OK");
    EXPECT_EQ(Tree(), "#two # r");
}

TEST_F(XmlFixture, TextLinesAreTrimmedUnlessTheDefinitionKeepsTheirBlanks) {
    const std::vector<std::string> input{"<r> x <b/>", "  y  ", "</r>"};
    EXPECT_EQ(Read(input), "OK");
    EXPECT_EQ(Tree(), "r{'x' b 'y'}");
    // Turning trim off keeps the blanks at the end of a text line, while those at its start are
    // still dropped: "  y  " gives "y" before and "y  " now.
    definition.settings.trim = false;
    EXPECT_EQ(Read(input), "OK");
    EXPECT_EQ(Tree(), "r{'x ' b 'y  '}");
}

TEST_F(XmlFixture, AutoEndContinuesElementsThatAnEndTagClosedEarly) {
    definition.settings.autoEnd = true;
    // The </b> closes i as well, because i is open inside b. A new i is then opened beside b,
    // takes the y and is closed by the </i> that follows.
    EXPECT_EQ(Read({"<r><b><i>x</b>y</i></r>"}), "OK");
    EXPECT_EQ(Tree(), "r{b{i{'x'}} i{'y'}}");
    // A copy that stays empty is removed; end tags of the document element or of nothing open
    // change nothing; the end of the input closes what is open.
    EXPECT_EQ(Read({"<r><b><i>x</b></i><c>y</r>z</q>"}), "OK");
    // The </r> that changes nothing still ends the running text, so y and z become two texts
    // inside c rather than one.
    EXPECT_EQ(Tree(), "r{b{i{'x'}} c{'y' 'z'}}");
    // An end tag of an element already closed deeper down changes nothing, also where an outer
    // element of that name is open.
    EXPECT_EQ(Read({"<r><d><b><c><d>t</d></c></d>u</b></d></r>"}), "OK");
    // The first </d> closes the inner d. The second comes while b is open and is dropped, so that
    // u stays in b, and the third closes the outer d.
    EXPECT_EQ(Tree(), "r{d{b{c{d{'t'}} 'u'}}}");
    definition.settings.autoEnd = false;
    EXPECT_EQ(Read({"<r><b><i>x</b>y</i></r>"}),
              "Error reading XML data: End tag name should be 'i' at position 14 in line 1: "
              "<r><b><i>x</b>y</i></r>");
}

TEST_F(XmlFixture, TagDeclarationsRestrictWhatIsReadAndStrictRejectsTheRest) {
    // The first name is the tag, the second the tag that may hold it; an empty second name allows
    // the tag at the top level.
    definition.DeclareContains(TextString("r"), TextString());
    definition.DeclareContains(TextString("b"), TextString("r"));
    definition.DeclareKeyword(TextString("r"), TextString("id"));
    definition.DeclareText(TextString("b"));
    // Without strict, what is not allowed is mostly dropped in silence: the keyword x, and the
    // text t, since text is declared for b alone. The undeclared tag c is kept even so. The strict
    // reads below refuse all three, one offence at a time.
    EXPECT_EQ(Read({"<r id='1' x='2'>t<b>u</b><c/></r>"}), "OK");
    EXPECT_EQ(Tree(), "r[id=1]{b{'u'} c}");
    definition.settings.strict = true;
    EXPECT_EQ(Read({"<r x='2'/>"}),
              "Error reading XML data: Keyword 'x' not allowed at position 9 in line 1: <r "
              "x='2'/>");
    EXPECT_EQ(Read({"<r><c/></r>"}),
              "Error reading XML data: Tag <c> not allowed here at position 6 in line 1: "
              "<r><c/></r>");
    EXPECT_EQ(Read({"<r>t</r>"}),
              "Error reading XML data: Text not allowed inside this tag at position 5 in line "
              "1: <r>t</r>");
    // XML forbids two hyphens inside a comment. Strict reading holds to that and reports position
    // 13, the blank right after them.
    EXPECT_EQ(Read({"<r><!-- a -- b --></r>"}),
              "Error reading XML data: Comment contains unfinished '-->' end comment marker at "
              "position 13 in line 1: <r><!-- a -- b --></r>");
}

TEST_F(XmlFixture, OptionalEndTagsAreSkippedAndEmptyTagsHaveNoContent) {
    // Declared this way, <br> is complete without a slash, so b becomes its sibling and not its
    // content, and a later </br> is accepted and passed over.
    definition.DeclareEmpty(TextString("br"), false, true);
    EXPECT_EQ(Read({"<r>a<br>b</br></r>"}), "OK");
    EXPECT_EQ(Tree(), "r{'a' br 'b'}");
    // The end tag is passed over but still has to be well formed: the x at position 15 stands
    // where ">" is due.
    EXPECT_EQ(Read({"<r>a<br>b</br x></r>"}),
              "Error reading XML data: Missing '>' (end) in tag 'br' at position 15 in line 1: "
              "<r>a<br>b</br x></r>");
}

TEST_F(XmlFixture, DeepNestingFailsInsteadOfExhaustingTheStack) {
    std::string deep;
    // The count has to stay above XmlReader::kMaxDepth. The elements are also never closed, so the
    // limit must strike before the missing end tags are noticed.
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    // With 0 as the start, rfind can match just at the beginning, so a result of 0 means that the
    // status starts with this text. The place that follows is left open, as it depends on the
    // limit.
    EXPECT_EQ(Read({deep}).rfind("Error reading XML data: Elements nested too deeply at", 0), 0u);
    EXPECT_EQ(Tree(), "");
    std::string group = "<!DOCTYPE r [<!ELEMENT r ";
    // The parentheses stay open and enclose no name, so the nesting limit has to be reported ahead
    // of the broken syntax.
    group.append(100000, '(');
    EXPECT_EQ(Read({group}).rfind("Error reading XML data: Elements nested too deeply at", 0), 0u);
}

// Elements nest up to the limit, in reading and in writing, and so do the groups of an element
// declaration; one level more fails.
TEST_F(XmlFixture, NestingUpToTheLimitReadsAndWritesAndOneMoreFails) {
    // Repeats open and close equally often around inner: depth 2 with <a>, x and </a> gives
    // <a><a>x</a></a>.
    const auto nested = [](int32_t depth, const std::string& open, const std::string& inner,
                           const std::string& close) {
        std::string text;
        for (int32_t level = 0; level < depth; ++level) {
            text += open;
        }
        text += inner;
        for (int32_t level = 0; level < depth; ++level) {
            text += close;
        }
        return text;
    };
    const int32_t limit = XmlReader::kMaxDepth;
    // The text and the comment inside the deepest element do not count as a further level.
    EXPECT_EQ(Read({nested(limit, "<a>", "x<!-- c -->", "</a>")}), "OK");
    definition.settings.writeProlog = false;
    // One line for each of the limit start tags and as many end tags, plus the text and the
    // comment. The prolog is off, as it would add a line.
    EXPECT_EQ(Write().size(), 2u * limit + 2);
    for (const std::string inner : {"", "<a/>"}) {
        // Two ways of going one level too deep: one pair of tags more with nothing inside, or the
        // full number of pairs around an empty <a/>.
        EXPECT_EQ(Read({nested(limit + (inner.empty() ? 1 : 0), "<a>", inner, "</a>")})
                      .rfind("Error reading XML data: Elements nested too deeply at", 0),
                  0u)
            << inner;
    }
    // The reader refuses such a tree, so it is built by hand: one element and limit more below it
    // make limit + 1 levels. The failed read before has left the pool empty.
    StoreObject* deepest = Element(pool, "a");
    for (int32_t level = 1; level <= limit; ++level) {
        deepest = Element(deepest, "a");
    }
    LinesVariable lines;
    TextString status;
    definition.WriteXml(&lines, pool, "", nullptr, status);
    EXPECT_STREQ(status.GetText(), "Error writing XML data: Elements nested too deeply");

    const std::string declaration = "<!DOCTYPE r [<!ELEMENT r ";
    EXPECT_EQ(Read({declaration + nested(limit, "(", "a", ")") + ">]><r/>"}), "OK");
    EXPECT_EQ(Read({declaration + nested(limit + 1, "(", "a", ")") + ">]><r/>"})
                  .rfind("Error reading XML data: Elements nested too deeply at", 0),
              0u);
}

TEST_F(XmlFixture, AFileThatCannotBeOpenedLeavesTheObjectAsItWas) {
    Element(pool, "kept");
    TempDirectory directory;
    const std::string missing = directory.Path("missing.xml");
    TextString status;
    // Passing nullptr instead of a line variable makes the definition read the named file.
    definition.ReadXml(nullptr, *pool, missing.c_str(), nullptr, status);
    EXPECT_EQ(std::string(status.GetText())
                  .rfind("Error reading XML data: Error Opening XML input file: ", 0),
              0u);
    EXPECT_NE(std::string(status.GetText()).find("[" + missing + "]"), std::string::npos);
    // Other failed reads leave the pool empty. A file that does not open must fail before the pool
    // is cleared, so the old element is still there.
    EXPECT_EQ(Tree(), "kept");
}

TEST_F(XmlFixture, AFileIsReplacedOnlyByACompleteWrite) {
    TempDirectory directory;
    const std::string file = directory.Path("out.xml");
    // The unnamed stream is closed at the end of this statement, so the old content is in the file
    // before the write begins.
    std::ofstream(file) << "old\n";
    StoreObject* deep = Element(pool, "r");
    // Counting from 0 up to and including the limit puts kMaxDepth + 1 elements below r, which
    // makes the write fail after it has begun.
    for (int32_t depth = 0; depth <= XmlReader::kMaxDepth; ++depth) {
        deep = Element(deep, "a");
    }
    // Inline tags, so that the failed write leaves text pending; the next write starts afresh.
    definition.DeclareInline(TextString("a"));
    TextString status;
    definition.WriteXml(nullptr, pool, file.c_str(), nullptr, status);
    EXPECT_EQ(std::string(status.GetText()).rfind("Error writing XML data: ", 0), 0u);
    // The old bytes show that a write which fails on the way does not touch the target file.
    EXPECT_EQ(ReadFileBytes(file), "old\n");

    // Empties the pool of the tree that is too deep, so that the next write has one short element;
    // deep must not be used from here on.
    pool->LimitChildCount(0);
    Element(pool, "r");
    definition.WriteXml(nullptr, pool, file.c_str(), nullptr, status);
    EXPECT_STREQ(status.GetText(), "OK");
    // Compares the whole file, because text left pending by the failed write would show up as
    // extra bytes.
    EXPECT_EQ(ReadFileBytes(file), "<?xml version = '1.0'?>\n<r>\n</r>\n");

    const std::string noDirectory = directory.Path("none/out.xml");
    definition.WriteXml(nullptr, pool, noDirectory.c_str(), nullptr, status);
    EXPECT_EQ(std::string(status.GetText())
                  .rfind("Error writing XML data: Error Opening XML output file: ", 0),
              0u);
    // A device that takes no bytes, like a full disk, fails the write itself.
    definition.WriteXml(nullptr, pool, "/dev/full", nullptr, status);
    // On Linux /dev/full can be opened, but writes to it fail for lack of space, so the message
    // names the writing and not the opening.
    EXPECT_STREQ(status.GetText(),
                 "Error writing XML data: Error writing to XML output file: No "
                 "space left on device [/dev/full]");
}

// An object below a comment or a text has no place in XML: the write fails and says so, and
// the file stays as it was, rather than lose the object with OK.
TEST_F(XmlFixture, AnObjectBelowACommentOrATextFailsTheWrite) {
    TempDirectory directory;
    const std::string file = directory.Path("out.xml");
    std::ofstream(file) << "old\n";
    Comment(pool, "the shop");
    StoreObject* root = Element(pool, "stock");
    Element(Text(root, "counted"), "item");
    // Now both the comment and the text hold an object. The comment stands first in the pool, so
    // it is the one reported first.
    Element(store.FindObject(pool->GetFirstChild()->GetId()), "item");
    TextString status;
    definition.WriteXml(nullptr, pool, file.c_str(), nullptr, status);
    EXPECT_STREQ(status.GetText(),
                 "Error writing XML data: A comment holds objects, which XML cannot write");
    EXPECT_EQ(ReadFileBytes(file), "old\n");
    // Removes the object below the comment, so that the next write gets past it and meets the
    // text.
    store.DeleteObject(pool->GetFirstChild()->GetFirstChild()->GetId(), false, nullptr, nullptr);
    definition.WriteXml(nullptr, pool, file.c_str(), nullptr, status);
    EXPECT_STREQ(status.GetText(),
                 "Error writing XML data: A text holds objects, which XML cannot write");
}

TEST_F(XmlFixture, AFailedReadLeavesNoPartialTree) {
    // The input ends with r and c still open, after b was already complete. The finished part must
    // go as well.
    EXPECT_NE(Read({"<r><b>x</b>", "<c>"}), "OK");
    EXPECT_EQ(Tree(), "");
}

TEST_F(XmlFixture, WritesTheDefaultLayout) {
    Comment(pool, "top");
    StoreObject* root = Element(pool, "r");
    Element(root, "e");
    Text(root, "a<b");
    Comment(root, "inner");
    Element(pool, "s");
    // An empty element inside another is written as <e/>, but one at the top level, like s, gets a
    // start and an end tag on separate lines.
    EXPECT_EQ(Write(),
              (std::vector<std::string>{"<?xml version = '1.0'?>", "<!-- top -->", "<r>", "<e/>",
                                        "a&#60;b", "<!-- inner -->", "</r>", "<s>", "</s>"}));
    // Strict writing gives the one document element with what is declared in it: a comment
    // before it is left out, and so is all that follows it.
    definition.settings.strict = true;
    // The empty second name makes r a possible document element, and e is written because it is
    // declared in r. No tag is declared to hold text, and the text is written all the same.
    definition.DeclareContains(TextString("r"), TextString());
    definition.DeclareContains(TextString("e"), TextString("r"));
    definition.settings.writeProlog = false;
    EXPECT_EQ(Write(),
              (std::vector<std::string>{"<r>", "<e/>", "a&#60;b", "<!-- inner -->", "</r>"}));
}

TEST_F(XmlFixture, WritesSplitWidthIndentAndInlineLayouts) {
    StoreObject* root = Element(pool, "r");
    StoreObject* e = Element(root, "e");
    Attribute(e, "a", "1");
    Attribute(e, "b", "2");
    Attribute(e, "c", "3");
    Comment(root, "note");
    definition.settings.writeProlog = false;
    // Split puts a line with one blank before each start tag and comment, and gives every
    // attribute after the first its own line. The three blanks are the length of "<e ", so the
    // attributes stand below each other.
    definition.settings.split = true;
    EXPECT_EQ(Write(), (std::vector<std::string>{" ", "<r>", " ", "<e a=\"1\"", "   b=\"2\"",
                                                 "   c=\"3\"/>", " ", "<!-- note -->", "</r>"}));
    definition.settings.split = false;
    // With the indent, the line holding a has 10 characters when b is due, so it is broken. The
    // line holding b has 7, still below 8, so c stays on it.
    definition.settings.width = 8;
    definition.settings.indent = true;
    // A line is broken before an attribute once it has reached the width.
    EXPECT_EQ(Write(), (std::vector<std::string>{"<r>", "  <e a=\"1\"", "  b=\"2\" c=\"3\"/>",
                                                 "  <!-- note -->", "</r>"}));
    definition.settings.width = 0;
    definition.settings.indent = false;
    pool->LimitChildCount(0);
    StoreObject* p = Element(pool, "p");
    Text(Element(p, "a"), "x");
    // An inline element whose content writes nothing still ends on its own line.
    Comment(Element(p, "a"), "hidden");
    // The comment is then left out, but the second a still has a child and is written as a start
    // and an end tag instead of <a/>.
    definition.settings.comments = false;
    definition.DeclareInline(TextString("a"));
    EXPECT_EQ(Write(), (std::vector<std::string>{"<p>", "<a>x</a>", "<a></a>", "</p>"}));
}

TEST_F(XmlFixture, QuotesAttributeValuesSoThatTheyReadBack) {
    StoreObject* root = Element(pool, "r");
    Attribute(root, "a", "say \"it's\"");
    definition.settings.writeProlog = false;
    // A value that contains a double quote is put in single quotes, and both kinds inside become
    // references, 34 and 39, so that neither can end the value early.
    EXPECT_EQ(Write()[0], "<r a='say &#34;it&#39;s&#34;'>");
    definition.settings.simpleTags = true;
    const std::vector<std::string> lines = Write();
    EXPECT_EQ(lines[0], "<r a='say &#34;it&#39;s&#34;'>");
    EXPECT_EQ(Read(lines), "OK");
    EXPECT_EQ(Tree(), "r[a=say \"it's\"]");
}

TEST_F(XmlFixture, WritesAndReadsBackATree) {
    StoreObject* root = Element(pool, "r");
    Attribute(root, "id", "7");
    Text(Element(root, "b"), "\xC3\xBC & <x>");
    Comment(root, "note");
    // Taken before the read, which replaces the objects in the pool, so that the two descriptions
    // come from different trees.
    const std::string before = Tree();
    const std::vector<std::string> lines = Write();
    EXPECT_EQ(lines, (std::vector<std::string>{"<?xml version = '1.0'?>", "<r id=\"7\">", "<b>",
                                               "&#252; &#38; &#60;x&#62;", "</b>", "<!-- note -->",
                                               "</r>"}));
    EXPECT_EQ(Read(lines), "OK");
    EXPECT_EQ(Tree(), before);
}

TEST_F(XmlFixture, ObjectTextCollectsTheTextBelowATag) {
    StoreObject* root = Element(pool, "r");
    Text(root, "a");
    Text(Element(root, "b"), "c ");
    Text(root, "d");
    TextString text;
    definition.GetObjectText(root->GetId(), text, nullptr);
    // A line that ends with a blank needs none before the next.
    EXPECT_STREQ(text.GetText(), "a c d");
    LinesVariable lines;
    // Given a line variable, the text lines come back separately and unchanged, so "c " keeps its
    // blank.
    definition.GetObjectText(root->GetId(), text, &lines);
    EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"a", "c ", "d"}));
    // An object without XMLTAG is no element, so asking for its text gives nothing although a text
    // hangs below it.
    const int32_t untagged = store.CreateObject("doc", 0, "OTHER", "x", nullptr);
    Text(store.FindObject(untagged), "hidden");
    definition.GetObjectText(untagged, text, nullptr);
    EXPECT_STREQ(text.GetText(), "");
}

TEST_F(XmlFixture, SetObjectTextReplacesTheChildrenOrAddsToTheLastText) {
    StoreObject* root = Element(pool, "r");
    Element(root, "b");
    // The last argument decides between adding and replacing. Here it adds: the last child is the
    // element b and not a text, so a new text is placed after it.
    definition.SetObjectText(root->GetId(), TextString("one"), nullptr, false, true);
    EXPECT_EQ(Tree(), "r{b 'one'}");
    // Now the last child is a text, so the new words become a further line of it rather than a
    // second text.
    definition.SetObjectText(root->GetId(), TextString("two"), nullptr, false, true);
    EXPECT_EQ(Tree(), "r{b 'one|two'}");
    // Replacing removes the element b along with the old text.
    definition.SetObjectText(root->GetId(), TextString("new"), nullptr, false, false);
    EXPECT_EQ(Tree(), "r{'new'}");
}

}  // namespace
