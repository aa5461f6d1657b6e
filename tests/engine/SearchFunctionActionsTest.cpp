/*
 * Pins down the script functions that search, replace, cut and compare text. Most tests pass
 * ExpectResults a table that pairs a script expression with the text it must yield. Cases that
 * need variables, loops or several statements run a whole script through InterpreterCoreScript and
 * read R back. Results are compared as text, so truth values appear as TRUE and FALSE and
 * positions are digits counted from 1.
 */
#include <gtest/gtest.h>

#include "engine/InterpreterCoreScript.h"

namespace {

// FIND with MATCH tries the pattern on the text from its start, so "b*" fails on "abc". It yields
// 1 even when the second pattern of a list fits, so the result is not the pattern's index. A
// pattern list given to MATCH with SEPARATOR fits here only together with NOCASE. COUNTSTRING
// counts without overlap: "aa" occurs twice in "aaaa", not three times.
TEST(SearchFunctionActions, MatchFindAndCount) {
    ExpectResults({
        {"MATCH(\" abc \", \"a*\")", "TRUE"},
        {"MATCH(\"ABC\", \"a*\")", "FALSE"},
        {"MATCH(\"ABC\", \"a*\", NOCASE)", "TRUE"},
        {"MATCH(\"abc\", \"x*;a*\", SEPARATOR \";\")", "FALSE"},
        {"MATCH(\"abc\", \"x*;a*\", NOCASE, SEPARATOR \";\")", "TRUE"},
        {"FIND(\"abc\", \"c\")", "3"},
        {"FIND(\"abc\", \"x\")", "FALSE"},
        {"FIND(\"abc\", \"\")", "FALSE"},
        {"FIND(\"abC\", \"c\", NOCASE)", "3"},
        {"FIND(\"abc\", \"a*\", MATCH)", "1"},
        {"FIND(\"abc\", \"x*, A*\", MATCH, NOCASE, SEPARATOR \",\")", "1"},
        {"FIND(\"abc\", \"b*\", MATCH)", "FALSE"},
        {"COUNTSTRING(\"aaaa\", \"aa\")", "2"},
        {"COUNTSTRING(\"aAa\", \"a\", NOCASE)", "3"},
        {"COUNTSTRING(\"abc\", \"\")", "0"},
    });
}

// REPLACE does not search its own output, so three "a" become exactly six. In TRANSLATE a
// character without a partner stays, and of two entries for one character the later wins. SUBSTR
// with a length pads with blanks. A start before the text uses up length: -1 with length 4 covers
// positions -1 to 2, which leaves "ab".
TEST(SearchFunctionActions, ReplaceTranslateAndSubstrings) {
    ExpectResults({
        {"REPLACE(\"aaa\", \"a\", \"aa\")", "aaaaaa"},
        {"REPLACE(\"aXbx\", \"x\", \"\", NOCASE)", "ab"},
        {"REPLACE(\"abc\", \"\", \"x\")", "abc"},
        {"TRANSLATE(\"abcabc\", \"abc\", \"x\")", "xbcxbc"},
        {"TRANSLATE(\"aAb\", \"aa\", \"xy\")", "yAb"},
        {"TRANSLATE(\"abc\", \"\", \"x\")", "abc"},
        {"SUBSTR(\"abc\", 2)", "bc"},
        {"SUBSTR(\"abc\", 0)", "abc"},
        {"SUBSTR(\"abc\", 5)", ""},
        {"SUBSTR(\"abc\", 2, 5)", "bc   "},
        {"SUBSTR(\"abc\", 4, 2)", "  "},
        {"SUBSTR(\"abcdef\", 2, 2.9)", "bc"},
        {"SUBSTR(\"abcdef\", -1, 4)", "ab"},
        {"SUBSTR(\"abc\", 2, \"x\")", "bc"},
    });
}

TEST(SearchFunctionActions, LeadingRepetitions) {
    ExpectResults({
        {"LEADING(\"   abc\")", "3"},
        {"LEADING(\"ababx\", \"ab\")", "2"},
        {"LEADING(\"  \")", "0"},
    });
    InterpreterCoreScript script;
    // The result is the smallest count among lines that hold text: 3 and 2 give 2. Empty and blank
    // lines are passed over, or the empty one would pull the result down to 0.
    EXPECT_EQ(
        script.Evaluate("LIST L = \"   a\", \"\", \"  b\", \"     \"; R = LEADING(LIST(L));", "R"),
        "2");
    EXPECT_EQ(script.Evaluate("LIST L = \" \", \"\"; R = LEADING(LIST(L));", "R"), "0");
}

// A separator serves only the WORD it is written in, also when WORDs in a loop take theirs
// one after the other and when one WORD's separator is another WORD.
TEST(SearchFunctionActions, WordSeparatorsServeTheirOwnWord) {
    InterpreterCoreScript script;
    // SEPARATOR adds to the blank instead of replacing it: with ";" the words are "a", "b" and
    // "c,d", with "," they are "a;b", "c" and "d". The call in the middle has no separator and
    // would give "b" or "c" if it picked up a neighbour's.
    EXPECT_EQ(script.Evaluate("R = \"\"; FOR I = 1 TO 3;"
                              "R = R & WORD(\"a;b c,d\", 2, SEPARATOR \";\") & \"|\""
                              " & WORD(\"a;b c,d\", 2) & \"|\""
                              " & WORD(\"a;b c,d\", 2, SEPARATOR \",\") & \"/\"; NEXT;",
                              "R"),
              "b|c,d|c/b|c,d|c/b|c,d|c/");
    EXPECT_EQ(script.Evaluate("R = WORD(\"x-y+z\", 2, SEPARATOR WORD(\"- +\", 1));", "R"), "y+z");
}

// Blanks separate words but tabs do not, and a quoted part counts as one word. TEXTCOMPARE gives 1
// when the first text sorts before the second, the opposite sign to strcmp, and it ignores
// trailing blanks but not leading ones.
TEST(SearchFunctionActions, WordsAndComparison) {
    ExpectResults({
        {"WORD(\" a  bc d\", 2)", "bc"},
        {"WORD(\"a \" & CHR(34) & \"b c\" & CHR(34) & \" d\", 2)", "b c"},
        {"WORD(\"a b\", 0)", ""},
        {"WORD(\"a b\", 3)", ""},
        {"WORD(\"a b c\", \" 2.9\")", "b"},
        {"WORD(\"a,b;c\", 3, SEPARATOR \",;\")", "c"},
        {"WORD(\"a\" & CHR(9) & \"b c\", 1)", "a\tb"},
        {"REMOVEWORDS(\"a b  c\", 1)", "b  c"},
        {"REMOVEWORDS(\"  \" & CHR(34) & \"a b\" & CHR(34) & \" c d\", 2)", "d"},
        {"REMOVEWORDS(\" a b\", 0)", " a b"},
        {"REMOVEWORDS(\"a b\", 5)", ""},
        {"TEXTCOMPARE(\"a\", \"b\")", "1"},
        {"TEXTCOMPARE(\"b\", \"a\")", "-1"},
        {"TEXTCOMPARE(\"a\", \"a   \")", "0"},
        {"TEXTCOMPARE(\"a\", \" a\")", "-1"},
        {"TEXTCOMPARE(\"ab\", \"a\")", "-1"},
        {"TEXTCOMPARE(\"A\", \"a\")", "1"},
        {"TEXTCOMPARE(\"A\", \"a\", NOCASE)", "0"},
    });
    // A word cut out of a variable's text leaves the variable as it was.
    InterpreterCoreScript script;
    EXPECT_EQ(script.Evaluate(
                  "T = \"x;\" & CHR(34) & \"y z\" & CHR(34); "
                  "R = WORD(T, 2, SEPARATOR \";\") & \"|\" & T & \"|\" & COUNTSTRING(T, \"y\");",
                  "R"),
              "y z|x;\"y z\"|1");
}

}  // namespace
