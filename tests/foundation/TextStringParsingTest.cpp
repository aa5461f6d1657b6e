/*
 * Checks the parsing and editing methods of TextString: tokens and words, quoting, wildcards,
 * replacing, paths, tabs, column ranges and reading lines. Most tests run a table of cases through
 * one method and compare the result as bytes, so that zero bytes and blanks count. Outputs often
 * start as "stale" to show that a call without a result clears them. The wildcard matcher is also
 * compared, on random input, with two small matchers written here: one defines the right answer,
 * the other gives matches that must not be lost.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "foundation/TextString.h"
#include "support/TextBytes.h"

namespace {

// What one GetToken call returned, with the text copied out so that it can be compared after the
// TextString is gone.
struct Token {
    int kind;
    std::string text;
};

// Passes null for the two position outputs, which have a test of their own. The output starts as
// "stale", so a case that expects "" also proves that the call cleared it.
Token TokenOf(const char* text, int n, char separator, bool control = false,
              const char* extra = nullptr, const char* wordChars = nullptr) {
    TextString out("stale");
    const int kind =
        TextString(text).GetToken(out, n, separator, nullptr, nullptr, control, extra, wordChars);
    return {kind, Bytes(out)};
}

// Kind 0 is a word, 1 a closed quoted text, 2 a quoted text that never closes, 3 a single
// character outside wordChars, and 4 means no token, which is the answer for n = 0 or past the
// last token. Counting starts at 1. Two separators in a row make no empty token, so token 2 of
// "a,,b" is "b". The control flag makes a tab separate words and resolves escapes inside quotes.
TEST(TextStringTokens, KindsAndTexts) {
    struct Case {
        const char* text;
        int n;
        char separator;
        bool control;
        const char* extra;
        const char* wordChars;
        int kind;
        const char* token;
    };
    // Reads as: say "hello ""you""" now. The doubled quotes inside the quoted part each stand for
    // one.
    const char* quoted = "say \"hello \"\"you\"\"\" now";
    for (const Case c : {
             Case{quoted, 1, 0, false, nullptr, nullptr, 0, "say"},
             Case{quoted, 2, 0, false, nullptr, nullptr, 1, "hello \"you\""},
             Case{quoted, 3, 0, false, nullptr, nullptr, 0, "now"},
             Case{quoted, 4, 0, false, nullptr, nullptr, 4, ""},
             Case{"12+3", 1, 0, false, nullptr, "0123456789", 0, "12"},
             Case{"12+3", 2, 0, false, nullptr, "0123456789", 3, "+"},
             Case{"12+3", 3, 0, false, nullptr, "0123456789", 0, "3"},
             Case{"a,,b", 2, ',', false, nullptr, nullptr, 0, "b"},
             Case{"a;b|c", 3, 0, false, ";|", nullptr, 0, "c"},
             Case{"x \"open end", 2, 0, false, nullptr, nullptr, 2, "open end"},
             Case{"a\tb", 1, 0, false, nullptr, nullptr, 0, "a\tb"},
             Case{"a\tb", 2, 0, true, nullptr, nullptr, 0, "b"},
             Case{"\"x\\ty\"", 1, 0, true, nullptr, nullptr, 1, "x\ty"},
             Case{"\"x\\ty\"", 1, 0, false, nullptr, nullptr, 1, "x\\ty"},
             Case{"abc", 0, 0, false, nullptr, nullptr, 4, ""},
             Case{"   ", 1, 0, false, nullptr, nullptr, 4, ""},
         }) {
        const Token token = TokenOf(c.text, c.n, c.separator, c.control, c.extra, c.wordChars);
        EXPECT_EQ(c.kind, token.kind) << c.text << " #" << c.n;
        EXPECT_EQ(c.token, token.text) << c.text << " #" << c.n;
    }
}

TEST(TextStringTokens, PositionsAndTaking) {
    TextString s("  ab, \"c d\" e");
    TextString out;
    int start = -1;
    int end = -1;
    // The quoted token spans its quotes: the opening one is at index 6, and end is 11, one past
    // the closing one at 10.
    EXPECT_EQ(TextString::kQuotedToken,
              s.GetToken(out, 2, ',', &end, &start, false, nullptr, nullptr));
    EXPECT_EQ(6, start);
    EXPECT_EQ(11, end);
    // Without a token, both positions move to the end of the text, so a caller does not keep the 6
    // and 11 from before.
    EXPECT_EQ(TextString::kNoToken, s.GetToken(out, 9, ',', &end, &start, false, nullptr, nullptr));
    EXPECT_EQ(s.GetLength(), start);
    EXPECT_EQ(s.GetLength(), end);

    // Taking cuts off the token and the blanks before it but leaves the comma after it. The next
    // call skips that comma on its way to the quoted text.
    EXPECT_EQ(TextString::kWordToken, s.TakeToken(out, ',', false, nullptr, nullptr));
    EXPECT_EQ("ab", Bytes(out));
    EXPECT_EQ(", \"c d\" e", Bytes(s));
    EXPECT_EQ(TextString::kQuotedToken, s.TakeToken(out, ',', false, nullptr, nullptr));
    EXPECT_EQ("c d", Bytes(out));
    EXPECT_EQ(" e", Bytes(s));
}

TEST(TextStringWords, TakeWord) {
    TextString s("  name=value");
    TextString word;
    // The result counts the bytes removed, not the length of the word: 2 blanks and 4 letters give
    // 6.
    EXPECT_EQ(6, s.TakeWord(word, false, nullptr));
    EXPECT_EQ("name", Bytes(word));
    // A character that cannot be part of a word is taken alone.
    EXPECT_EQ(1, s.TakeWord(word, false, nullptr));
    EXPECT_EQ("=", Bytes(word));
    EXPECT_EQ("value", Bytes(s));

    // Single quotes hold the text together, blanks included, but stay in the word as written.
    // Double quotes, next, are removed and a doubled one becomes one, while the result still
    // counts the 6 bytes of the source.
    s = "'it''s' x";
    s.TakeWord(word, false, nullptr);
    EXPECT_EQ("'it''s'", Bytes(word));
    s = "\"a\"\"b\" x";
    EXPECT_EQ(6, s.TakeWord(word, false, nullptr));
    EXPECT_EQ("a\"b", Bytes(word));
    EXPECT_EQ(" x", Bytes(s));

    s = " a.b-c d";
    // The flag lets "." and "-" into a word. The third argument does this for chosen characters
    // only, so with "." the word below stops before "-".
    EXPECT_EQ(6, s.TakeWord(word, true, nullptr));
    EXPECT_EQ("a.b-c", Bytes(word));
    s = "a.b-c";
    s.TakeWord(word, false, ".");
    EXPECT_EQ("a.b", Bytes(word));
    s = "\xC3\xA6rt_1 x";  // UTF-8 letters are word characters
    s.TakeWord(word, false, nullptr);
    EXPECT_EQ("\xC3\xA6rt_1", Bytes(word));

    s = "   ";
    // With only blanks left there is no word: the result is 0 and the old word is cleared.
    EXPECT_EQ(0, s.TakeWord(word, false, nullptr));
    EXPECT_TRUE(word.IsEmpty());
}

// Blanks around the text go first. If it then starts with the quote, the text up to the closing
// quote is kept and whatever follows is dropped, so "ab"cd gives ab; a closing quote that is
// absent does no harm. Escapes are resolved only inside quotes, and an unknown one such as \x
// stays as written.
TEST(TextStringQuoting, RemoveQuotes) {
    struct Case {
        const char* text;
        bool unescape;
        char quote;
        const char* expected;
    };
    for (const Case c : {
             Case{"  \"ab\"cd  ", false, '"', "ab"},
             Case{"\"ab", false, '"', "ab"},
             Case{"ab", false, '"', "ab"},
             Case{" ab ", false, '"', "ab"},
             Case{"\"a\"\"b\"", false, '"', "a\"b"},
             Case{"'a''b'", false, '\'', "a'b"},
             Case{"\"a\\nb\\x\"", true, '"', "a\nb\\x"},
             Case{"a\\nb", true, '"', "a\\nb"},
         }) {
        TextString s(c.text);
        s.RemoveQuotes(c.unescape, c.quote);
        EXPECT_EQ(c.expected, Bytes(s)) << c.text;
    }
}

// With onlyIfNeeded, a blank calls for quotes but an empty text does not. Quotes inside are
// doubled. With escape a tab becomes \t, while a backslash at the end stays single.
TEST(TextStringQuoting, QuoteAndUnescape) {
    struct Case {
        const char* text;
        bool onlyIfNeeded;
        bool escape;
        const char* expected;
    };
    for (const Case c : {
             Case{"abc123", true, false, "abc123"},
             Case{"a b", true, false, "\"a b\""},
             Case{"", true, false, ""},
             Case{"", false, false, "\"\""},
             Case{"abc", false, false, "\"abc\""},
             Case{"say \"hi\"", false, false, "\"say \"\"hi\"\"\""},
             Case{"a\tb\\", false, true, "\"a\\tb\\\""},
         }) {
        TextString s(c.text);
        s.Quote(c.onlyIfNeeded, c.escape);
        EXPECT_EQ(c.expected, Bytes(s)) << c.text;
    }
    TextString s("l1\r\nl2\\");
    // False runs the conversion backwards, from control characters to escapes, and true undoes it.
    // The backslash at the end starts no escape and comes through both unchanged.
    s.Unescape(false);
    EXPECT_EQ("l1\\r\\nl2\\", Bytes(s));
    s.Unescape(true);
    EXPECT_EQ("l1\r\nl2\\", Bytes(s));
}

// Blanks at the end do not count on either side: "ab" fits "ab  " and "ab " fits "ab". A "?" takes
// a character when there is one, so "a?c" fails on "ac": the "?" takes the c and nothing is left
// for the pattern's own c.
TEST(TextStringWildcards, Matching) {
    struct Case {
        const char* pattern;
        const char* text;
        bool caseSensitive;
        bool expected;
    };
    for (const Case c : {
             Case{"*.txt", "README.TXT", false, true},
             Case{"*.txt", "README.TXT", true, false},
             Case{"a?c", "abc", true, true},
             Case{"a?c", "ac", true, false},
             Case{"*b*c", "abxbyc", true, true},
             Case{"*ab", "aab", true, true},
             Case{"ab", "ab  ", true, true},
             Case{"ab", "abc", true, false},
             Case{"a?", "a", true, true},  // "?" at the end of the text matches nothing
             Case{"ab ", "ab", true, true},
             Case{"*", "", true, true},
             Case{"", "", true, true},
             Case{"", "a", true, false},
             // Found only by trying more than the first place where the rest fits.
             Case{"*ab", "abab", true, true},
             Case{"*.txt", "a.txt.txt", true, true},
             Case{"*a", "banana", true, true},
             Case{"*?x", "abx", true, true},
             Case{"*a*b?c", "aXbYaZbQc", true, true},
             Case{"*ab", "abac", true, false},
         }) {
        EXPECT_EQ(c.expected, TextString(c.text).MatchWildcard(c.pattern, c.caseSensitive))
            << "'" << c.pattern << "' on '" << c.text << "'";
    }
    // A null pattern acts like an empty one and fits only an empty text.
    EXPECT_TRUE(TextString().MatchWildcard(nullptr, true));
    EXPECT_FALSE(TextString("a").MatchWildcard(nullptr, true));
}

// The single pass matcher that pattern lists have always been written for: a "*" jumps to the
// first place where the literal run after it fits and never reconsiders.
bool SinglePassMatch(const std::string& text, const std::string& pattern) {
    // Decided here because the blank skipping at the end would otherwise let an empty pattern fit
    // a text of blanks.
    if (pattern.empty()) {
        return text.empty();
    }
    size_t t = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        const char c = pattern[p];
        // Blanks in the pattern beyond the end of the text match nothing, so "ab " fits "ab".
        if (c == ' ' && t == text.size()) {
            continue;
        }
        if (c == '?') {
            t += t < text.size() ? 1 : 0;
            continue;
        }
        if (c == '*') {
            // The literal run reaches to the next wildcard or the end of the pattern.
            size_t runEnd = p + 1;
            while (runEnd < pattern.size() && pattern[runEnd] != '*' && pattern[runEnd] != '?') {
                ++runEnd;
            }
            const std::string run = pattern.substr(p + 1, runEnd - p - 1);
            // An empty run, after a "*" at the end or before another wildcard, and a run that is
            // not found both send t to the end of the text. So "*?x" fails on "abx", since no text
            // is left for the x.
            size_t found = text.size();
            if (!run.empty()) {
                const size_t at = text.find(run, t);
                found = at == std::string::npos ? text.size() : at;
            }
            // Only the start of the run is set; the loop then compares its characters one by one.
            // As the place is never changed, "*ab" on "abab" stops at the first "ab" and fails
            // with two characters left over.
            t = found;
            continue;
        }
        if (t >= text.size() || text[t] != c) {
            return false;
        }
        ++t;
    }
    // Blanks left at the end of the text are ignored; anything else left over means no match.
    while (t < text.size() && text[t] == ' ') {
        ++t;
    }
    return t == text.size();
}

// The meaning of a pattern, by exhaustive search.
bool ReferenceMatch(const std::string& text, size_t t, const std::string& pattern, size_t p) {
    // With the pattern used up, the rest of the text may hold only blanks. This is also true when
    // t is at the end of the text.
    if (p == pattern.size()) {
        return text.find_first_not_of(' ', t) == std::string::npos;
    }
    const char c = pattern[p];
    // At the end of the text a blank, "?" or "*" matches nothing, and the search goes on with the
    // next pattern character.
    if (t == text.size() && (c == ' ' || c == '?' || c == '*')) {
        return ReferenceMatch(text, t, pattern, p + 1);
    }
    if (c == '*') {
        // Tries each length for the star, from nothing up to the whole rest. The recursion ends
        // because each call moves on by one in the pattern.
        for (size_t skip = t; skip <= text.size(); ++skip) {
            if (ReferenceMatch(text, skip, pattern, p + 1)) {
                return true;
            }
        }
        return false;
    }
    return t < text.size() && (c == '?' || c == text[t]) &&
           ReferenceMatch(text, t + 1, pattern, p + 1);
}

TEST(TextStringWildcards, AgreesWithExhaustiveSearchAndKeepsSinglePassMatches) {
    // A fixed seed gives the same sequence in each run, so a failing pair comes up again.
    std::mt19937 random(12345);
    // Few letters and short strings make matches and near misses frequent. The blank is in both
    // alphabets to bring in the rules for the end of the text.
    const std::string textAlphabet = "ab ";
    const std::string patternAlphabet = "ab ?*";
    auto make = [&](const std::string& alphabet, size_t maxLength) {
        // Draws a length from 0 to maxLength, so empty texts and patterns occur too.
        std::string s(random() % (maxLength + 1), ' ');
        for (char& c : s) {
            c = alphabet[random() % alphabet.size()];
        }
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string text = make(textAlphabet, 7);
        const std::string pattern = make(patternAlphabet, 6);
        const bool matched = TextString(text.c_str()).MatchWildcard(pattern.c_str(), true);
        // The empty pattern is decided apart: ReferenceMatch would accept a text of blanks for it,
        // but only an empty text may fit.
        const bool expected = pattern.empty() ? text.empty() : ReferenceMatch(text, 0, pattern, 0);
        ASSERT_EQ(expected, matched) << "'" << pattern << "' on '" << text << "'";
        // This holds in one direction only. What the single pass finds must match, but "*ab" on
        // "abab" matches although the single pass misses it.
        if (SinglePassMatch(text, pattern)) {
            ASSERT_TRUE(matched) << "'" << pattern << "' on '" << text << "'";
        }
    }
}

// The result is the position, from 1, of the first pattern that fits, or 0 for none. A blank entry
// fits nothing here but still counts, which makes "*.dll" number 3. Blanks and tabs around an
// entry are ignored, and when two entries fit, the earlier one wins.
TEST(TextStringWildcards, PatternList) {
    EXPECT_EQ(3, TextString("x.dll").MatchWildcardList("*.exe; ;*.dll", ';', false));
    EXPECT_EQ(1, TextString("x.DLL").MatchWildcardList(" *.dll\t;*.d*", ';', false));
    EXPECT_EQ(0, TextString("x.txt").MatchWildcardList("*.exe;*.dll", ';', false));
    EXPECT_EQ(0, TextString("x").MatchWildcardList("", ';', false));
    EXPECT_EQ(0, TextString("x").MatchWildcardList(nullptr, ';', false));
}

// "*" skips text and "#" captures it, without the blanks around it. One blank in the pattern
// covers several in the text but needs at least one, so "Name: #" fails on "Name:Smith". In
// "key=value; rest" the star covers "key" and the capture ends before the ";". A failed match
// leaves the output empty, and so does a match whose pattern has no "#".
TEST(TextStringExtract, CapturesWhatTheWildcardCovers) {
    struct Case {
        const char* text;
        const char* pattern;
        bool caseSensitive;
        bool matched;
        const char* captured;
    };
    for (const Case c : {
             Case{"Name: Smith  ", "Name: #", true, true, "Smith"},
             Case{"Name:   Smith", "name: #", false, true, "Smith"},
             Case{"Name:Smith", "Name: #", true, false, ""},
             Case{"key=value; rest", "*=#;*", true, true, "value"},
             Case{"key=VALUE;", "*=#;", true, true, "VALUE"}, Case{"a=b", "*#", true, false, ""},
             Case{"abc", "a#x", true, false, ""}, Case{"abc  ", "a*", true, true, ""},
             Case{"size 12 KB", "size # kb", false, true, "12"},
             Case{"abc def", "abc", true, false, ""},  // text left after the pattern
         }) {
        TextString out("stale");
        EXPECT_EQ(c.matched, TextString(c.text).Extract(out, c.pattern, '*', '#', c.caseSensitive))
            << c.text << " / " << c.pattern;
        EXPECT_EQ(c.captured, Bytes(out)) << c.text << " / " << c.pattern;
    }
    TextString out;
    // Neither an empty text, even with a pattern that is only a star, nor a null pattern gives a
    // match.
    EXPECT_FALSE(TextString().Extract(out, "*", '*', '#', true));
    EXPECT_FALSE(TextString("a").Extract(out, nullptr, '*', '#', true));
}

// In "aaaa" the pairs at 0 and 2 each become "a". The result "aa" is not searched again, and for
// the same reason "-" can become "--" without going on for ever. A null replacement deletes what
// was found; a null or empty search text changes nothing.
TEST(TextStringReplace, ReplacesLeftToRightWithoutRescanning) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        bool caseSensitive;
        int count;
        const char* expected;
    };
    for (const Case c : {
             Case{"aaaa", "aa", "a", true, 2, "aa"},
             Case{"abAB", "ab", "xy", false, 2, "xyxy"},
             Case{"abAB", "ab", "xy", true, 1, "xyAB"},
             Case{"a-b-c", "-", "--", true, 2, "a--b--c"},
             Case{"a-b", "-", nullptr, true, 1, "ab"},
             Case{"--", "-", "", true, 2, ""},
             Case{"ab", "abc", "x", true, 0, "ab"},
             Case{"ab", "", "x", true, 0, "ab"},
             Case{"ab", nullptr, "x", true, 0, "ab"},
         }) {
        TextString s(c.text);
        EXPECT_EQ(c.count, s.Replace(c.find, c.replacement, c.caseSensitive)) << c.text;
        EXPECT_EQ(c.expected, Bytes(s)) << c.text;
    }
}

// A directory is folded away with the ".." after it only if a separator stands before it and
// another follows the "..", so "a\..\b" and "\a\b\.." stay. Folding repeats: "/a/b/../../c/d/../e"
// loses b, then a, then d, and ends as "/c/e".
TEST(TextStringPaths, FoldParentDirectories) {
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const Case c : {
             Case{"c:\\x\\y\\..\\z", "c:\\x\\z"},
             Case{"\\a\\b\\..\\c", "\\a\\c"},
             Case{"x\\a\\..\\b", "x\\b"},
             Case{"\\a\\b\\..\\..\\c", "\\c"},
             Case{"/a/b/../../c/d/../e", "/c/e"},
             Case{"a\\..\\b", "a\\..\\b"},
             Case{"\\a\\b\\..", "\\a\\b\\.."},
             Case{"a\\..\\b\\c\\..\\d", "a\\..\\b\\d"},
         }) {
        TextString s(c.path);
        s.FoldParentDirectories();
        EXPECT_EQ(c.expected, Bytes(s)) << c.path;
    }
}

TEST(TextStringTabs, ExpandTabs) {
    TextString s("ab\tc");
    // A tab fills up to the next multiple of the width: from column 2 it takes 6 blanks to reach
    // 8. The result is the number of tabs replaced.
    EXPECT_EQ(1, s.ExpandTabs(8));
    EXPECT_EQ("ab      c", Bytes(s));
    s = "\tx\t\ty";
    // The first tab takes 4 blanks, x stands in column 4, and the next two reach 8 and 12, where y
    // lands.
    EXPECT_EQ(3, s.ExpandTabs(4));
    EXPECT_EQ("    x       y", Bytes(s));
    s = "a\tb";
    // A width of 0 has no columns to fill to, so the tab stays.
    EXPECT_EQ(0, s.ExpandTabs(0));
    EXPECT_EQ("a\tb", Bytes(s));
}

TEST(TextStringFilters, KeepCharsAndMask) {
    TextString s("  my file-name.txt ");
    // The first argument asks for upper case and the second replaces each character that may not
    // stay. Outer blanks are cut off, not replaced.
    s.KeepChars(true, "_", nullptr);
    EXPECT_EQ("MY_FILE_NAME_TXT", Bytes(s));
    s = "a b.c";
    // A list of allowed characters takes the place of letters and digits, so a, b and c go too.
    // Without a replacement they are simply dropped.
    s.KeepChars(false, nullptr, ". ");
    EXPECT_EQ(".", Bytes(s));  // blanks are never kept
    s = "a";
    // Puts a zero byte in the middle. A search of "ab" with strchr would find it at the terminator
    // and wrongly keep it.
    s.AppendChar(0);
    s.Append("b");
    s.KeepChars(false, "_", "ab");
    EXPECT_EQ("a_b", Bytes(s));  // a zero byte is not one of the allowed characters
    s = "   ";
    s.KeepChars(false, "_", nullptr);
    EXPECT_TRUE(s.IsEmpty());

    s = "  ab cd  ";
    // Outer blanks stay in both modes; the flag decides whether blanks between the words are
    // covered as well.
    s.Mask('*', false);
    EXPECT_EQ("  ** **  ", Bytes(s));
    s.Mask('#', true);
    EXPECT_EQ("  #####  ", Bytes(s));
}

// With first below second, the text from first up to but not including second is kept; the other
// way round, that part is removed, so 4 and 2 leave "abef". A negative bound means the start or
// the end. A range that starts inside the text and ends beyond it is padded: 4 to 9 gives 5
// characters, "ef   ". Equal bounds change nothing.
TEST(TextStringRanges, Cut) {
    struct Case {
        int first;
        int second;
        const char* expected;
    };
    for (const Case c : {
             Case{2, 4, "cd"},
             Case{4, 2, "abef"},
             Case{2, -1, "cdef"},
             Case{-1, 3, "abc"},
             Case{-1, 9, "abcdef"},
             Case{3, 3, "abcdef"},
             Case{4, 9, "ef   "},
             Case{9, 2, "ab"},
             Case{9, 7, "abcdef"},
         }) {
        TextString s("abcdef");
        s.Cut(c.first, c.second);
        EXPECT_EQ(c.expected, Bytes(s)) << c.first << "," << c.second;
    }
}

TEST(TextStringRanges, OverlayAndOverwrite) {
    TextString s;
    s.Overlay("abc", '_');
    EXPECT_EQ("abc", Bytes(s));
    s = "_b_";
    // Only placeholders are filled, so b stays and takes the place of y. The text grows to the 5
    // characters of the overlay, but the new positions hold blanks and do not receive "12".
    s.Overlay("xyz12", '_');
    EXPECT_EQ("xbz  ", Bytes(s));  // padding is blank, not placeholder
    s = "_a__";
    // Placeholders beyond the end of the overlay stay as they are.
    s.Overlay("xy", '_');
    EXPECT_EQ("xa__", Bytes(s));

    s = "abcdef";
    // The range is always written in full: 3 columns from index 1 receive "XY" and one blank.
    s.Overwrite(1, 3, "XY");
    EXPECT_EQ("aXY ef", Bytes(s));
    // The text has 6 characters, so index 6 is filled with a blank before "Q" and its padding go
    // to 7 and 8.
    s.Overwrite(7, 2, "Q");
    EXPECT_EQ("aXY ef Q ", Bytes(s));
    s = "abcdef";
    // Columns before the start are lost together with their characters: "12" falls on -2 and -1,
    // and "34" lands on 0 and 1. A range wholly before the start, as in the next call, changes
    // nothing.
    s.Overwrite(-2, 4, "1234");
    EXPECT_EQ("34cdef", Bytes(s));
    s.Overwrite(-5, 3, "12");
    EXPECT_EQ("34cdef", Bytes(s));
    s.Overwrite(8, 0, "Q");  // nothing to write, but the text still reaches the position
    EXPECT_EQ("34cdef  ", Bytes(s));
}

TEST(TextStringRanges, ExtractBetween) {
    TextString s("head <b>bold</b> tail");
    TextString out("stale");
    // The markers are removed along with the text between them, while the blanks on both sides
    // stay, hence two in "head  tail".
    EXPECT_TRUE(s.ExtractBetween("<b>", "</b>", out));
    EXPECT_EQ("bold", Bytes(out));
    EXPECT_EQ("head  tail", Bytes(s));
    EXPECT_FALSE(s.ExtractBetween("<b>", "</b>", out));
    EXPECT_TRUE(out.IsEmpty());
    // An end marker counts only after a start marker, and a failed search leaves the text whole.
    s = "</b> <b>";
    EXPECT_FALSE(s.ExtractBetween("<b>", "</b>", out));
    EXPECT_EQ("</b> <b>", Bytes(s));
    EXPECT_FALSE(s.ExtractBetween(nullptr, "", out));
}

TEST(TextStringLines, ReadLine) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    const std::string longLine(1000, 'x');
    // 300 letters, each with a carriage return, make one line of 600 bytes that must shrink to
    // 300. Carriage returns are dropped anywhere in a line, not just before the line end.
    std::string withReturns;
    for (int i = 0; i < 300; ++i) {
        withReturns += "y\r";
    }
    // The length of 10 is needed because the literal holds a zero byte, which must survive in the
    // second line. The final "last" has no line end and still counts as a line.
    const std::string bytes =
        std::string("one\r\nt\0o\n\n", 10) + longLine + "\n" + withReturns + "\r\nlast";
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    TextString line("stale");
    const std::string expected[] = {"one",    std::string("t\0o", 3), "",
                                    longLine, std::string(300, 'y'),  "last"};
    for (const std::string& e : expected) {
        ASSERT_TRUE(line.ReadLine(file));
        EXPECT_EQ(e, Bytes(line));
    }
    // At the end of the file the call fails and clears the line, so "last" is not seen twice.
    EXPECT_FALSE(line.ReadLine(file));
    EXPECT_TRUE(line.IsEmpty());
    std::fclose(file);
}

// Carriage returns do not count; the reading stops at the first byte beyond the limit.
TEST(TextStringLines, ReadLineLongerThanTheLimit) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    const std::string bytes = "abcde\r\r\nabcdefg\nz";
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    TextString line;
    // Five letters fit the limit of 5 although two carriage returns follow them.
    ASSERT_TRUE(line.ReadLine(file, 5));
    EXPECT_EQ("abcde", Bytes(line));
    // The sixth character, f, breaks the limit and has already been read, so the next call goes on
    // with "g" in the middle of the line.
    EXPECT_THROW(line.ReadLine(file, 5), std::length_error);
    ASSERT_TRUE(line.ReadLine(file, 5));
    EXPECT_EQ("g", Bytes(line));
    ASSERT_TRUE(line.ReadLine(file, 5));
    EXPECT_EQ("z", Bytes(line));
    std::fclose(file);
}

}  // namespace
