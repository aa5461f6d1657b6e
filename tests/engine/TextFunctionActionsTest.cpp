/*
 * Covers the script functions that align, repeat, quote, overlay and rename text or take paths
 * apart. Plain cases are tables of expression and expected text for ExpectResults. Refused sizes
 * are run directly instead, because they are judged by the return code and the message, and
 * GETQUOTED is run as a small script because it also hands back values through variables.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InterpreterCoreScript.h"

namespace {

// LEFT drops leading blanks before it pads, so the width applies to "abc" and not to "  abc".
// RIGHT pads on the left, yet a text that is too long keeps its first characters: "abcdef" at
// width 3 gives "abc". CENTER puts the odd blank on the right, so 3 spare blanks split into 1 and
// 2. Negative widths and counts act like 0.
TEST(TextFunctionActions, CaseBlanksAndAlignment) {
    ExpectResults({
        {"UPPER(\"aBc-1\")", "ABC-1"},
        {"LOWER(\"AbC\")", "abc"},
        {"TRIM(CHR(9) & \" ab \" & CHR(9))", "ab"},
        {"REVERSE(\"abc\")", "cba"},
        {"LEFT(\"  abc\", 5)", "abc  "},
        {"LEFT(\"abcdef\", 2)", "ab"},
        {"RIGHT(\"abcdef\", 3)", "abc"},
        {"RIGHT(\"ab\", 4)", "  ab"},
        {"RIGHT(\" ab \", 0)", ""},
        {"CENTER(\"ab\", 5)", " ab  "},
        {"CENTER(\"abcdef\", 3)", "abc"},
        {"REPEAT(\"ab\", 3)", "ababab"},
        {"REPEAT(\"ab\", 0)", ""},
        {"LEFT(\"abc\", -2)", ""},
        {"RIGHT(\"abc\", -2)", ""},
        {"CENTER(\"abc\", -2)", ""},
        {"REPEAT(\"abc\", -2)", ""},
    });
}

// A length, width or count beyond the longest text (2147483599 characters) is refused at once
// with a message, never capped to the longest text and built.
TEST(TextFunctionActions, SizesBeyondTheLongestTextAreRefused) {
    // The limit for REPEAT depends on the text: 2147483599 / 3 is 715827866 for "abc", as one more
    // repetition would need 2147483601 characters. An empty text keeps the full limit for the
    // count, although its result would be empty. "1E400" overflows to infinity and is refused,
    // whereas the word "inf" in the last table acts as if no length were given.
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"SUBSTR(\"abc\", 1, \"9.5E18\")",
         "SUBSTR length 9500000000000000000 is beyond 2147483599"},
        {"SUBSTR(\"abc\", 1, \"1E400\")", "SUBSTR length inf is beyond 2147483599"},
        {"SUBSTR(\"abc\", 1, 2147483600)", "SUBSTR length 2147483600 is beyond 2147483599"},
        {"LEFT(\"abc\", 2147483600)", "LEFT width 2147483600 is beyond 2147483599"},
        {"RIGHT(\"abc\", \"9.5E18\")", "RIGHT width 9500000000000000000 is beyond 2147483599"},
        {"CENTER(\"abc\", \"1e30\")", "CENTER width 1.e+030 is beyond 2147483599"},
        {"REPEAT(\"abc\", 715827867)", "REPEAT count 715827867 is beyond 715827866"},
        {"REPEAT(\"\", \"1e30\")", "REPEAT count 1.e+030 is beyond 2147483599"},
        {"CONCAT(L, LENGTH \"9.5E18\")", "CONCAT LENGTH 9500000000000000000 is beyond 2147483599"},
    };
    for (const auto& c : cases) {
        InterpreterCoreScript script;
        // L exists for the CONCAT case only; the other expressions ignore it. A nonzero return
        // shows that the program stopped, and the message then has to name the function, the kind
        // of size and the value.
        EXPECT_NE(script.Run((std::string("LIST L = \"a\"; R = ") + c.expression + ";").c_str()), 0)
            << c.expression;
        EXPECT_EQ(script.message.GetText(), std::string(c.message)) << c.expression;
    }
    // The Part's reading stays: a length of 2.9 takes 2 characters, a negative one none.
    ExpectResults({
        {"SUBSTR(\"abcd\", 1, \"2.9\") & \"|\"", "ab|"},
        {"SUBSTR(\"abcd\", 2, -1) & \"|\"", "|"},
        {"SUBSTR(\"abcd\", 2, \"inf\") & \"|\"", "bcd|"},
    });
}

// QUOTED doubles an inner quote and writes a tab as \t, but leaves a backslash single. UNQUOTED
// drops what follows the closing quote, and if there is none it takes the text to its end without
// trailing blanks. CONDQUOTED adds quotes only when a character lies outside the permitted set,
// which the second argument can name; an empty text stays unquoted.
TEST(TextFunctionActions, Quoting) {
    ExpectResults({
        {"QUOTED(\"a\" & CHR(34) & \"b\")", "\"a\"\"b\""},
        {"QUOTED(\"a\" & CHR(9) & \"b\\c\")", "\"a\\tb\\c\""},
        {"UNQUOTED(\" \" & QUOTED(\"a\" & CHR(34) & \"b\") & \"xyz\")", "a\"b"},
        {"UNQUOTED(CHR(34) & \"ab \")", "ab"},
        {"UNQUOTED(\" a\" & CHR(34) & \"b \")", "a\"b"},
        {"CONDQUOTED(\"Name_1\")", "Name_1"},
        {"CONDQUOTED(\"a b\")", "\"a b\""},
        {"CONDQUOTED(\"\")", ""},
        {"CONDQUOTED(\"a-b\", \"ab-\")", "a-b"},
        {"CONDQUOTED(\"a-b\", \"ab\")", "\"a-b\""},
    });
}

// The token, then the rest and the status in brackets.
TEST(TextFunctionActions, GetquotedTakesTheFirstToken) {
    // The delimiter that ends a token stays at the front of the rest, as in " def" and ";b", while
    // delimiters before the token are skipped. With ONLY, a first character outside the set is
    // taken alone and reported as OTHER, so "x12" splits into "x" and "12".
    const struct {
        const char* arguments;
        const char* result;
    } cases[] = {
        {"\"  abc def\"", "abc[ def][OK]"},
        {"\"   \"", "[][EMPTY]"},
        {"CHR(34) & \"ab cd \"", "ab cd[][NOENDQUOTE]"},
        {"CHR(34) & \"a\" & CHR(34) & CHR(34) & \"b\" & CHR(34) & \",c\"", "a\"b[,c][QUOTED]"},
        {"\"x12\", ONLY \"0123456789\"", "x[12][OTHER]"},
        {"\"12x\", ONLY \"0123456789\"", "12[x][OK]"},
        {"\",;a;b\", SEPARATOR \",;\"", "a[;b][OK]"},
    };
    InterpreterCoreScript script;
    for (const auto& c : cases) {
        // REST and STATUS are appended after the case's own arguments, so they also follow options
        // such as ONLY and SEPARATOR.
        const std::string text = std::string("T = GETQUOTED(") + c.arguments +
                                 ", REST V1, STATUS V2); R = T & \"[\" & V1 & \"][\" & V2 & \"]\";";
        EXPECT_EQ(script.Evaluate(text, "R"), c.result) << c.arguments;
    }
}

TEST(TextFunctionActions, OverlayNamesAndNumbers) {
    InterpreterCoreScript script;
    // Each position takes the first text that is not blank there: "ab" supplies 1 and 2, the list
    // lines supply "c" and "d", and the last text only reaches position 5 with its "v".
    EXPECT_EQ(script.Evaluate(
                  "LIST L = \"  c\", \"   d\"; R = OVERLAY(\"ab\", LIST(L), \"xyzwv\");", "R"),
              "abcdv");
    // TONAME trims the text and replaces unsuitable characters, with TO and INTO working alike;
    // KEEP drops every character outside its set. NUMERIC accepts digits with blanks around them,
    // plus the extra characters of its second argument.
    ExpectResults({
        {"OVERLAY(\"ab  e\", \"  cd\")", "abcde"},
        {"OVERLAY(\"\", \"\", \" b\", \"a\")", "ab"},
        {"TONAME(\" My file.txt \", TO \"_\")", "My_file_txt"},
        {"TONAME(\"My file.txt\", UPPER, INTO \"_\")", "MY_FILE_TXT"},
        {"TONAME(\"a-b.c\", KEEP \"a.\")", "a."},
        {"NUMERIC(\" 123 \")", "TRUE"},
        {"NUMERIC(\"   \")", "FALSE"},
        {"NUMERIC(\"12.5\")", "FALSE"},
        {"NUMERIC(\"12.5\", \".\")", "TRUE"},
    });
}

// PREFIX and SUFFIX cut at the last separator and both return the whole text when there is none. A
// separator of several characters counts as one string and ignores case. CURRENTDIR depends on
// where the tests run, so only its being non-empty is checked.
TEST(TextFunctionActions, PathParts) {
    ExpectResults({
        {"PREFIX(\"a.b.c\")", "a.b"},
        {"SUFFIX(\"a.b.c\")", "c"},
        {"PREFIX(\"abc\")", "abc"},
        {"SUFFIX(\"abc\")", "abc"},
        {"PREFIX(\"aXYbxyc\", SEPARATOR \"xy\")", "aXYb"},
        {"SUFFIX(\"aXYb\", SEPARATOR \"xy\")", "b"},
        {"NAMEPART(\"/dir/file.txt\")", "file.txt"},
        {"NAMEPART(\"C:\\dir\\file.txt\")", "file.txt"},
        {"DIRPART(\" /dir/sub/file.txt \")", "/dir/sub"},
        {"DIRPART(\"C:\\dir\\file.txt\")", "C:\\dir"},
        {"DIRPART(\"file.txt\")", ""},
        {"LENGTH(CURRENTDIR) > 0", "TRUE"},
    });
}

}  // namespace
