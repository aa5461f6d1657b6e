/*
 * Checks both directions of XML character references and the table of entity names. XmlEscape
 * writes numeric or named references depending on its mode, XmlUnescape turns known references
 * back into UTF-8, and both fill an output text and return whether something changed. The table is
 * asked in two steps: FindName gives an entry index, and Character gives the code of that entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "documents/xml/XmlEntityTable.h"
#include "documents/xml/XmlEscape.h"

namespace {

struct EscapeCase {
    const char* text;
    bool simple;
    // With simple set, the row that names a quote has just its quotes replaced and keeps < and &,
    // while the row with 0 gets names such as &lt;.
    char quote;
    const char* expected;
    bool changed;
};

TEST(XmlEscape, WritesReferencesByMode) {
    // The lone byte 0x80 is no valid UTF-8 and becomes 8364, the euro sign, which Windows-1252 has
    // at that byte.
    const EscapeCase cases[] = {
        {"a\tb", false, 0, "a&#9;b", true},
        {"\xC3\xBC;", false, 0, "&#252;&#59;", true},
        {"plain 123", false, 0, "plain 123", false},
        {"~\x7F", false, 0, "~\x7F", false},
        {"<a'b\"&^>", false, '"', "&#60;a&#39;b&#34;&#38;&#94;&#62;", true},
        {"\x80", false, 0, "&#8364;", true},
        {"<a href=\"x\">&", true, '"', "<a href=&#34;x&#34;>&", true},
        {"<a>&\xC2\xA0'", true, 0, "&lt;a&gt;&amp;&nbsp;'", true},
        {"plain", true, 0, "plain", false},
    };
    for (const EscapeCase& test : cases) {
        // The old text must vanish also where nothing changes: out then holds a full copy although
        // the result is false.
        TextString out("left over");
        EXPECT_EQ(XmlEscape(TextString(test.text), test.simple, test.quote, out), test.changed)
            << test.text;
        EXPECT_STREQ(out.GetText(), test.expected) << test.text;
    }
}

TEST(XmlEscape, UnescapeReplacesOnlyReferencesOfKnownCharacters) {
    // 55296 and 57343 are the first and last surrogates and 1114111 is the highest code point, so
    // 1114112 stays as written.
    const struct {
        const char* text;
        const char* expected;
        bool changed;
    } cases[] = {
        {"&lt;&amp;&#65;", "<&A", true},
        {"&Iacute; &#x41;", "&Iacute; &#x41;", false},
        {"&amp", "&", true},
        {"a&amp;", "a&", true},
        {"AT&T x", "AT&T x", false},
        {"&#252;&Igrave;&icirc;", "\xC3\xBC\xC3\x8C\xC3\xAE", true},
        {"&#0;&#99999999;&#55296;", "&#0;&#99999999;&#55296;", false},
        {"&#57343;&#1114112;", "&#57343;&#1114112;", false},
        {"&#1114111;", "\xF4\x8F\xBF\xBF", true},
        // One to eight decimal digits, and no letters among them.
        {"&#00000065;&#9;&#6a;&#6A;", "A\t&#6a;&#6A;", true},
        {"&#000000065;", "&#000000065;", false},
        {"tail &", "tail &", false},
    };
    for (const auto& test : cases) {
        TextString out;
        EXPECT_EQ(XmlUnescape(TextString(test.text), out), test.changed) << test.text;
        EXPECT_STREQ(out.GetText(), test.expected) << test.text;
    }
    TextString out;
    EXPECT_TRUE(XmlTranslateText(TextString("a<b"), out, false));
    EXPECT_STREQ(out.GetText(), "a&#60;b");
}

TEST(XmlEntityTable, HoldsTheNamesOfTheLatinOneCodes) {
    EXPECT_EQ(XmlEntityTable::Character(XmlEntityTable::FindName("Igrave", 6)), 204u);
    EXPECT_EQ(XmlEntityTable::Character(XmlEntityTable::FindName("Icirc", 5)), 206u);
    EXPECT_EQ(XmlEntityTable::Character(XmlEntityTable::FindName("brkbar", 6)), 166u);
    EXPECT_EQ(XmlEntityTable::Character(XmlEntityTable::FindName("hibar", 5)), 175u);
    EXPECT_EQ(XmlEntityTable::FindName("Dstrok", 6) + 1, XmlEntityTable::FindName("ETH", 3));
    EXPECT_EQ(XmlEntityTable::FindName("Iacute", 6), XmlEntityTable::kNone);
    EXPECT_EQ(XmlEntityTable::FindName("AMP", 3), XmlEntityTable::kNone);
    EXPECT_STREQ(XmlEntityTable::Name(XmlEntityTable::kEntryCount - 1), "yuml");
    // After the five markup characters every Latin-1 code from 160 to 255 follows in order,
    // each once, save 205 and 237 (no name) and 208 (two names).
    char32_t expected = 160;
    for (int32_t entry = 5; entry < XmlEntityTable::kEntryCount; ++entry) {
        if (expected == 205 || expected == 237) {
            ++expected;
        }
        // After the first name of 208 expected is already 209, so a second 208 at that point is
        // passed without counting on.
        const bool secondNameOf208 = expected == 209 && XmlEntityTable::Character(entry) == 208;
        if (!secondNameOf208) {
            EXPECT_EQ(XmlEntityTable::Character(entry), expected++) << XmlEntityTable::Name(entry);
        }
    }
    // The loop alone would accept a table that stops early; 256 proves that the last code was 255.
    EXPECT_EQ(expected, 256u);
}

}  // namespace
