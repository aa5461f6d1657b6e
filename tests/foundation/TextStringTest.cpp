/*
 * Exercises a growable byte string through its public calls, from storage and assignment to
 * search, alignment, number text and UTF-16 conversion. Results are mostly compared through Bytes,
 * which covers the full length including embedded zero bytes, while EXPECT_STREQ reads only up to
 * the first zero. Many tests carry one string through several steps, so each expectation depends
 * on the calls before it. Table-driven tests build a fresh string for each case and print the
 * case's input on failure. The storage tests fix exact capacities, so a change to the growth rule
 * shows up there first.
 */
#include "foundation/TextString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <iterator>
#include <string>

#include "support/TextBytes.h"

namespace {

// A string without a buffer still hands out a readable empty text, so callers need no null check.
// Clear on such a string must not allocate, and constructing from null gives the same state.
TEST(TextStringStorage, DefaultStringHasNoBufferAndReadsEmpty) {
    TextString s;
    EXPECT_STREQ("", s.GetText());
    EXPECT_STREQ("", s.GetPointerAt(0));
    EXPECT_EQ(0, s.GetLength());
    EXPECT_EQ(0, s.GetCapacity());
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.IsBlank());
    EXPECT_EQ(0, s.GetAt(0));
    s.Clear();
    EXPECT_EQ(0, s.GetCapacity());
    TextString fromNull(nullptr);
    EXPECT_EQ(0, fromNull.GetCapacity());
}

TEST(TextStringStorage, CapacityIsNextMultipleOf48AboveLength) {
    struct Case {
        int length;
        int capacity;
    };
    // The capacity is (length / 48 + 1) * 48. The terminating zero needs a byte of its own, so 47
    // still fits in 48 but 48 moves on to 96.
    for (const Case c : {Case{1, 48}, Case{47, 48}, Case{48, 96}, Case{95, 96}, Case{96, 144}}) {
        TextString s;
        s.AssignBytes(std::string(c.length, 'x').data(), c.length);
        EXPECT_EQ(c.capacity, s.GetCapacity()) << c.length;
        EXPECT_EQ(0, s.GetText()[c.length]);
    }
}

TEST(TextStringStorage, CapacityFollowsLengthDown) {
    TextString s(std::string(200, 'a').c_str());
    // 200 / 48 is 4, so five blocks or 240 bytes are held. Dropping 150 leaves 50 bytes, which
    // need two blocks or 96.
    EXPECT_EQ(240, s.GetCapacity());
    s.DeleteRight(150);
    EXPECT_EQ(96, s.GetCapacity());
    EXPECT_EQ(std::string(50, 'a'), Bytes(s));
    s.Clear();
    EXPECT_EQ(0, s.GetLength());
    // Emptying a string that has a buffer keeps one block, unlike a string that never had one,
    // whose capacity stays 0. SetLength(0) below ends in the same state.
    EXPECT_EQ(48, s.GetCapacity());
    s.SetLength(200, false);
    s.SetLength(0, false);
    EXPECT_EQ(48, s.GetCapacity());
}

// A text built one byte at a time must not be copied every 48 bytes: that makes reading a long
// line or literal quadratic.
TEST(TextStringStorage, AppendingGrowsTheBufferGeometrically) {
    TextString s;
    int reallocations = 0;
    for (int i = 0; i < 1000000; ++i) {
        const int before = s.GetCapacity();
        s.AppendChar('x');
        // Counts capacity changes, including the first one from 0 to 48. Growing by one block each
        // time would give more than 20000 of them for a million bytes, far over the limit of 40
        // checked below.
        reallocations += s.GetCapacity() != before ? 1 : 0;
        ASSERT_EQ(s.GetCapacity() % 48, 0);
        // Strictly greater, because the terminator must fit behind the text even when growth runs
        // ahead of the length.
        ASSERT_GT(s.GetCapacity(), s.GetLength());
    }
    EXPECT_LT(reallocations, 40);
    EXPECT_EQ(std::string(1000000, 'x'), Bytes(s));
    // Spare room from appending is given back on deletion: the 10 bytes left fit in a single
    // block.
    s.DeleteRight(999990);
    EXPECT_EQ(48, s.GetCapacity());
}

TEST(TextStringStorage, SetLengthKeepPadsWithBlanks) {
    TextString s("ab");
    s.SetLength(5, true);
    EXPECT_EQ("ab   ", Bytes(s));
    // A negative length counts as 0, and the buffer stays.
    s.SetLength(-3, true);
    EXPECT_EQ(0, s.GetLength());
    EXPECT_EQ(48, s.GetCapacity());
}

TEST(TextStringStorage, ZeroBytesSurviveCopyAndAppend) {
    TextString s("ab");
    s.AppendChar(0);
    s.Append("cd");
    // The length is stored, not searched for, so the zero counts: 2 + 1 + 2 is 5. Read as a C
    // string, the same text ends after "ab".
    EXPECT_EQ(5, s.GetLength());
    EXPECT_STREQ("ab", s.GetText());
    TextString copy(s);
    TextString assigned;
    assigned = s;
    TextString appended("x");
    // Appending a TextString must go by its length. Going by the terminator would add only "ab"
    // and give 3 bytes instead of 6.
    appended.Append(s);
    EXPECT_EQ(std::string("ab\0cd", 5), Bytes(copy));
    EXPECT_EQ(std::string("ab\0cd", 5), Bytes(assigned));
    EXPECT_EQ(std::string("xab\0cd", 6), Bytes(appended));
}

TEST(TextStringStorage, MoveLeavesSourceWithoutBuffer) {
    TextString s("abc");
    TextString moved(std::move(s));
    EXPECT_EQ("abc", Bytes(moved));
    EXPECT_EQ(0, s.GetCapacity());  // NOLINT(bugprone-use-after-move): defined state
    EXPECT_STREQ("", s.GetText());
}

TEST(TextStringStorage, OperationsOnOwnBytesAreSafe) {
    // Every case resizes the buffer while reading from it.
    TextString s(std::string(47, 'a').c_str());
    // 47 bytes fill a 48-byte buffer together with the terminator, so doubling the text to 94
    // forces a new buffer while the old one is still the source.
    s.Append(s);
    EXPECT_EQ(std::string(94, 'a'), Bytes(s));
    s = "0123456789";
    // Source and destination overlap here, and the text shrinks while its own bytes 2 to 4 are
    // being read.
    s.AssignBytes(s.GetText() + 2, 3);
    EXPECT_EQ("234", Bytes(s));
    s = std::string(47, 'b').c_str();
    // Bytes 40 to 44 are appended to 47 existing ones. The 52 bytes need a second block, so the
    // pointer passed in refers to the buffer being replaced.
    s.AppendBytes(s.GetText() + 40, 5);
    EXPECT_EQ(std::string(52, 'b'), Bytes(s));
    s = "xy";
    s.Prepend(s);
    EXPECT_EQ("xyxy", Bytes(s));
    s = s;
    EXPECT_EQ("xyxy", Bytes(s));
    s.GetFrom(1, s);
    EXPECT_EQ("yxy", Bytes(s));
    // The output is also the source: "yxy" from position 1 gives "xy", and two blanks fill up the
    // requested count of 4.
    s.GetMid(1, 4, s);
    EXPECT_EQ("xy  ", Bytes(s));
}

TEST(TextStringAccess, PositionsOutsideTheTextAreIgnored) {
    TextString s("abc");
    EXPECT_EQ('c', s.GetAt(2));
    // Position 3 is just behind the text and reads as 0. The SetAt calls below for 3 and -1 change
    // neither the text nor its length.
    EXPECT_EQ(0, s.GetAt(3));
    EXPECT_EQ(0, s.GetAt(-1));
    EXPECT_EQ('c', s.GetLastChar());
    s.SetAt(3, 'x');
    s.SetAt(-1, 'x');
    s.SetAt(1, 'X');
    EXPECT_EQ("aXc", Bytes(s));
    EXPECT_STREQ("Xc", s.GetPointerAt(1));
}

TEST(TextStringAssign, MoveToAndCutLeftFrom) {
    TextString source("abcdef");
    TextString target("old");
    source.MoveTo(target);
    EXPECT_EQ("abcdef", Bytes(target));
    EXPECT_TRUE(source.IsEmpty());

    TextString part("zz");
    // Moves the first bytes of the second string into the receiver and replaces what was there. A
    // count beyond the source, such as 10 for the 4 bytes left, takes all of it and still returns
    // true.
    EXPECT_TRUE(part.CutLeftFrom(2, target));
    EXPECT_EQ("ab", Bytes(part));
    EXPECT_EQ("cdef", Bytes(target));
    EXPECT_TRUE(part.CutLeftFrom(10, target));
    EXPECT_EQ("cdef", Bytes(part));
    EXPECT_TRUE(target.IsEmpty());
    // With count 0 and an already empty source nothing is taken. The result is false, yet the
    // receiver's old text is cleared.
    EXPECT_FALSE(part.CutLeftFrom(0, target));
    EXPECT_TRUE(part.IsEmpty());
}

TEST(TextStringAppend, NumbersAndInsertion) {
    TextString s;
    // Written as a subtraction because 2147483648 does not fit in an int, so the smallest value
    // cannot be a plain negated literal.
    s.AppendNumber(-2147483647 - 1);
    s.AppendChar(' ');
    s.AppendUnsigned(4294967295u);
    s.AppendChar(' ');
    s.AppendInt64(INT64_MIN);
    s.AppendChar(' ');
    s.AppendUInt64(UINT64_MAX);
    EXPECT_EQ("-2147483648 4294967295 -9223372036854775808 18446744073709551615", Bytes(s));

    TextString t("cd");
    t.Prepend("ab");
    // PadLeft adds this many blanks rather than padding to a total width: "abcd" becomes 6 bytes
    // long. The null text and the zero count that follow add nothing.
    t.PadLeft(2);
    t.Append(nullptr);
    t.AppendBytes("xyz", 0);
    EXPECT_EQ("  abcd", Bytes(t));
}

TEST(TextStringAppend, FormattedByPicture) {
    struct Case {
        double value;
        const char* picture;
        const char* expected;
    };
    // The picture sets the minimum width and the number of decimals: "+0009.90" is 8 wide with 2
    // decimals, so 3.14159 becomes "+0003.14". A sign takes up one place of the width. A number
    // that needs more room than the picture is written in full, as 12345 is for "99".
    for (const Case c : {
             Case{3.14159, "+0009.90", "+0003.14"}, Case{3.14159, "999.99", "  3.14"},
             Case{-3.14159, "0009.90", "-003.14"},
             Case{2.5, "99", " 2"},  // round half to even, as printf does
             Case{12345.0, "99", "12345"}, Case{1.0, "", "1"}, Case{7.0, "x.", "7"},
             Case{HUGE_VAL, "0009.90", "    inf"},  // no zeros in front of a word
         }) {
        // The leading "=" shows that the formatted number is added behind existing text.
        TextString s("=");
        s.AppendFormatted(c.value, c.picture);
        EXPECT_EQ(std::string("=") + c.expected, Bytes(s)) << c.picture;
    }
}

TEST(TextStringAppend, FormattedHugeValueIsNotTruncated) {
    TextString s;
    s.AppendFormatted(1e200, "9.99");
    // The double nearest to 1e200 lies just below it and so has 200 integer digits, not 201. The
    // point and two decimals make 203, too long for a small fixed buffer.
    ASSERT_EQ(203, s.GetLength());  // 200 integer digits
    EXPECT_STREQ(".00", s.GetPointerAt(200));
}

TEST(TextStringAppend, FormattedIgnoresTheLocale) {
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    // none_of stops at the first name that setlocale accepts, and that locale stays active for the
    // calls below. If none is accepted, the locale is unchanged and the skip has nothing to
    // restore.
    if (std::none_of(std::begin(commaLocales), std::end(commaLocales), [](const char* name) {
            return std::setlocale(LC_NUMERIC, name) != nullptr;
        })) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    TextString formatted;
    formatted.AppendFormatted(1.5, "9.9");
    TextString assigned;
    assigned.AssignDouble(2.25, -1, false, true);
    // The locale belongs to the whole process, so it is put back before the results are checked
    // and other tests run.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ("1.5", Bytes(formatted));
    EXPECT_EQ("2.25", Bytes(assigned));
}

TEST(TextStringAssign, DoubleText) {
    struct Case {
        double value;
        int decimals;
        bool forcePoint;
        bool keepLeadingZero;
        const char* expected;
    };
    // With -1 decimals the text has up to 15 significant digits and no trailing zeros:
    // 1234.567890123456 keeps 4 + 11 digits. From 1e30 on, and for a tiny value like 1e-35, an
    // exponent of at least three digits is used and the point stays even without forcePoint. 1e-20
    // is not small enough for that and becomes "0". A count of 0 or more fixes the decimals, so
    // 3.0 with 2 gives "3.00".
    for (const Case c : {
             Case{1234.567890123456, -1, false, true, "1234.56789012346"},
             Case{1e31, -1, false, true, "1.e+031"},
             Case{-1.25e40, -1, false, true, "-1.25e+040"},
             Case{1e-35, -1, false, true, "1.e-035"},
             Case{1e-20, -1, false, true, "0"},
             Case{0.0, -1, false, true, "0"},
             Case{-0.0, -1, false, true, "0"},
             Case{12.5, -1, false, true, "12.5"},
             Case{3.0, -1, false, true, "3"},
             Case{-42.0, -1, false, true, "-42"},
             Case{999999999999999.0, -1, false, true, "999999999999999"},
             Case{1e15, -1, false, true, "1000000000000000"},
             Case{0.25, -1, false, true, "0.25"},
             Case{-0.001, -1, false, true, "-0.001"},
             Case{0.1 + 0.2, -1, false, true, "0.3"},
             Case{123456.7890000001, -1, false, true, "123456.789"},
             Case{0.5, -1, false, false, ".5"},
             Case{-0.5, -1, false, false, "-.5"},
             Case{3.0, -1, true, true, "3."},
             Case{3.0, 2, false, true, "3.00"},
             Case{3.14159, 2, false, true, "3.14"},
             Case{3.0, 0, false, true, "3"},
             Case{3.0, 0, true, true, "3."},
             Case{0.5, 3, false, false, ".500"},
             Case{1e31, 2, false, true, "1.00e+031"},
             // Large values keep every digit before the point.
             Case{1234567890123456789.0, -1, false, true, "1234567890123456768"},
             Case{5e29, -1, false, true, "500000000000000009942312419328"},
             Case{1e30, -1, false, true, "1.e+030"},
             Case{1000000000000000.5, -1, false, true, "1000000000000000"},
         }) {
        TextString s("old");
        s.AssignDouble(c.value, c.decimals, c.forcePoint, c.keepLeadingZero);
        EXPECT_EQ(c.expected, Bytes(s)) << c.value << " decimals " << c.decimals;
    }
}

TEST(TextStringCompare, IsEqual) {
    TextString empty;
    TextString withBuffer("x");
    withBuffer.Clear();
    // Null and "" both equal an empty text, whether it never had a buffer or was cleared and kept
    // one. The second argument asks for case to matter.
    for (const TextString* s : {&empty, &withBuffer}) {
        EXPECT_TRUE(s->IsEqual(nullptr, true));
        EXPECT_TRUE(s->IsEqual("", false));
        EXPECT_FALSE(s->IsEqual("a", true));
    }
    TextString abc("abc");
    EXPECT_TRUE(abc.IsEqual("ABC", false));
    EXPECT_FALSE(abc.IsEqual("ABC", true));
    EXPECT_FALSE(abc.IsEqual("ab", false));
    EXPECT_FALSE(abc.IsEqual(nullptr, false));
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(abc != "abd");
}

TEST(TextStringSearch, FindAndCount) {
    TextString s("abcab");
    // The result counts from the start position, not from the beginning of the text: the "b" at
    // index 4 is found from 2 on, which gives 2.
    EXPECT_EQ(2, s.Find("b", 2, true));
    EXPECT_EQ(0, s.Find("AB", 0, false));
    EXPECT_EQ(-1, s.Find("AB", 0, true));
    EXPECT_EQ(-1, s.Find("", 0, true));
    EXPECT_EQ(-1, s.Find(nullptr, 0, true));
    EXPECT_EQ(-1, s.Find("abcabx", 0, true));
    EXPECT_EQ(1, s.Find('b'));
    EXPECT_EQ(4, s.ReverseFind('b'));
    EXPECT_EQ(-1, s.Find('z'));
    // A start beyond the text returns the length without regard to the character: 5 here, and 0
    // for the empty string below. Otherwise the search covers only positions before the start, so
    // from 4 the "b" at 4 is passed over and 1 is found.
    EXPECT_EQ(5, s.ReverseFindChar(10, ' '));
    EXPECT_EQ(1, s.ReverseFindChar(4, 'b'));
    EXPECT_EQ(-1, s.ReverseFindChar(1, 'b'));
    EXPECT_EQ(0, TextString().ReverseFindChar(3, 'b'));

    TextString aaa("aAaAa");
    // Matches do not overlap: five letters hold two pairs, though a pair could begin at four
    // places.
    EXPECT_EQ(2, aaa.CountOccurrences("aa", false));
    EXPECT_EQ(0, aaa.CountOccurrences("aa", true));
    TextString indent("\t\t\tx");
    EXPECT_EQ(3, indent.CountLeading("\t"));
    EXPECT_EQ(0, indent.CountLeading(""));
    EXPECT_EQ(2, TextString("abcd").CommonPrefixLength("abx"));
    EXPECT_EQ(2, TextString("ab").CommonPrefixLength("abc"));
}

TEST(TextStringSearch, ConsistsOfAndContains) {
    EXPECT_TRUE(TextString("1221").ConsistsOf("12"));
    EXPECT_FALSE(TextString("123").ConsistsOf("12"));
    // An empty text does not consist of the given characters, so callers get false rather than a
    // vacuous true.
    EXPECT_FALSE(TextString().ConsistsOf("12"));
    EXPECT_FALSE(TextString("1").ConsistsOf(nullptr));
    TextString binary("a");
    binary.AppendChar(0);
    EXPECT_TRUE(binary.ContainsChar(0));
    EXPECT_FALSE(binary.ContainsChar('b'));
}

TEST(TextStringDelete, ClippedToTheText) {
    struct Case {
        int position;
        int count;
        const char* expected;
    };
    // The range is laid out first and then clipped. Delete(-1, 3) covers -1, 0 and 1, so only two
    // bytes go and "cdef" remains.
    for (const Case c : {Case{1, 2, "adef"}, Case{-1, 3, "cdef"}, Case{4, 10, "abcd"},
                         Case{6, 1, "abcdef"}, Case{2, 0, "abcdef"}, Case{-5, 2, "abcdef"}}) {
        TextString s("abcdef");
        s.Delete(c.position, c.count);
        EXPECT_EQ(c.expected, Bytes(s)) << c.position << "," << c.count;
    }
    TextString s("abcdef");
    s.DeleteLeft(2);
    s.DeleteRight(1);
    EXPECT_EQ("cde", Bytes(s));
    s.DeleteRight(-2);
    EXPECT_EQ("cde", Bytes(s));
    s.DeleteRight(10);
    EXPECT_EQ("", Bytes(s));
}

TEST(TextStringDelete, RemoveChars) {
    TextString s("a-b_c-d");
    s.AppendChar(0);
    s.RemoveChar('-');
    // The appended zero is ordinary text and survives both removals. The terminator of the list
    // "_d" does not count as a character to remove.
    EXPECT_EQ(std::string("ab_cd\0", 6), Bytes(s));
    s.RemoveChars("_d");
    EXPECT_EQ(std::string("abc\0", 4), Bytes(s));
    s.RemoveChars(nullptr);
    EXPECT_EQ(4, s.GetLength());
}

TEST(TextStringDelete, TakeNumber) {
    TextString s("ab-12cd");
    // Everything before the first digit is dropped, the minus included, so the result is 12 and
    // not -12. The digits go too, leaving "cd".
    EXPECT_EQ(12, s.TakeNumber());
    EXPECT_EQ("cd", Bytes(s));
    s = "abc";
    EXPECT_EQ(0, s.TakeNumber());
    EXPECT_TRUE(s.IsEmpty());
    s = "x99999999999 y";
    // A number too large for an int stops at the largest value, but all of its digits are still
    // removed.
    EXPECT_EQ(2147483647, s.TakeNumber());
    EXPECT_EQ(" y", Bytes(s));
}

TEST(TextStringDelete, GetMidAndGetFrom) {
    TextString s("abcdef");
    TextString out;
    // Positions behind the text are filled with blanks up to the count, while positions before it
    // are dropped: (3, 5) gives "def" and two blanks, but (-2, 4) gives just "ab". GetFrom never
    // pads.
    s.GetMid(3, 5, out);
    EXPECT_EQ("def  ", Bytes(out));
    s.GetMid(-2, 4, out);
    EXPECT_EQ("ab", Bytes(out));
    s.GetMid(10, 2, out);
    EXPECT_EQ("  ", Bytes(out));
    s.GetMid(0, 0, out);
    EXPECT_EQ("", Bytes(out));
    s.GetFrom(4, out);
    EXPECT_EQ("ef", Bytes(out));
    s.GetFrom(-1, out);
    EXPECT_EQ("abcdef", Bytes(out));
    s.GetFrom(6, out);
    EXPECT_EQ("", Bytes(out));
}

TEST(TextStringAlign, TrimAlignAndCenter) {
    struct Case {
        const char* text;
        char operation;
        int width;
        const char* expected;
    };
    // The align operations strip outer blanks first and then pad or cut to the width, keeping the
    // left part when cutting. A width of -1 stands for the present length, so "  ab" aligned left
    // stays 4 long. When centering, an odd blank goes to the right: 7 - 2 leaves 5, split into 2
    // and 3.
    for (const Case c : {
             Case{" \t ab \t", 'T', 0, "ab"},
             Case{" \t ab \t", 'L', 0, "ab \t"},
             Case{" \t ab \t", 'R', 0, " \t ab"},
             Case{" ab ", 'r', 6, "    ab"},
             Case{"abcd", 'r', 2, "ab"},
             Case{"abcd", 'r', 0, ""},
             Case{" ab", 'r', -1, " ab"},
             Case{"ab", 'c', 7, "  ab   "},
             Case{"abcdef", 'c', 3, "abc"},
             Case{"  ab", 'l', 3, "ab "},
             Case{"  ab", 'l', -1, "ab  "},
         }) {
        TextString s(c.text);
        switch (c.operation) {
            case 'T':
                s.Trim();
                break;
            case 'L':
                s.TrimLeft();
                break;
            case 'R':
                s.TrimRight();
                break;
            case 'r':
                s.AlignRight(c.width);
                break;
            case 'c':
                s.Center(c.width);
                break;
            case 'l':
                s.AlignLeft(c.width);
                break;
        }
        EXPECT_EQ(c.expected, Bytes(s)) << c.operation << " '" << c.text << "' " << c.width;
    }
}

TEST(TextStringCase, ConvertCaseAndTranslate) {
    TextString s("aBc\xE5-1");
    s.MakeUpper();
    // Only ASCII letters change case; the byte E5 passes through every conversion here.
    EXPECT_EQ("ABC\xE5-1", Bytes(s));
    s.MakeLower("-", "+");
    EXPECT_EQ("abc\xE5+1", Bytes(s));
    // The map applies to the converted byte; a byte listed twice takes its last pair.
    s.MakeUpper("Aaa", "xyz");
    EXPECT_EQ("xBC\xE5+1", Bytes(s));
    // Surplus characters in the second list are ignored: x becomes 1, B becomes 2, and "345" has
    // no partner.
    s.Translate("xB", "12345");
    EXPECT_EQ("12C\xE5+1", Bytes(s));
    s.Reverse();
    // The literal is split because a hex escape takes in every hex digit that follows, and C, 2
    // and 1 are all hex digits.
    EXPECT_EQ(
        "1+\xE5"
        "C21",
        Bytes(s));
}

TEST(TextStringCase, ReplaceControlAndNonPrintable) {
    TextString s("a\tb\r\nc");
    s.ReplaceControlChars(' ');
    // Each control byte is replaced singly, so the CR LF pair turns into two blanks.
    EXPECT_EQ("a b  c", Bytes(s));
    s = "a\x01\xC3\xA9\x7F";
    s.AppendChar(0);
    s.ReplaceNonPrintable('.');
    // Bytes from 80 hex upwards are kept, so the UTF-8 letter stays whole, while 01, 7F and the
    // embedded zero are replaced.
    EXPECT_EQ("a.\xC3\xA9..", Bytes(s));
}

TEST(TextStringNumbers, IsNumeric) {
    struct Case {
        const char* text;
        bool blanks, sign, decimals, exponent;
        bool expected;
    };
    // The flags permit blanks, a sign, a decimal point and an exponent. Permitted blanks may also
    // stand between the parts, as in "1.5 e - 3 ". A lone "." fails for lack of digits, but "e3"
    // passes without any before the exponent.
    for (const Case c : {
             Case{" - 12.5 ", true, true, true, false, true},
             Case{"12a", true, true, true, false, false},
             Case{".", true, true, true, true, false},
             Case{"", true, true, true, true, false},
             Case{"-5", true, false, true, false, false},
             Case{" 5", false, true, true, false, false},
             Case{"1.5", true, true, false, false, false},
             Case{"1.5 e - 3 ", true, true, true, true, true},
             Case{"1e3", true, true, true, false, false},
             Case{"e3", true, true, true, true, true},
             Case{"+.5", false, true, true, false, true},
         }) {
        EXPECT_EQ(c.expected,
                  TextString(c.text).IsNumeric(c.blanks, c.sign, c.decimals, c.exponent))
            << "'" << c.text << "'";
    }
}

TEST(TextStringNumbers, Hexadecimal) {
    // Characters that are not hex digits are skipped: 1, f and 0 remain, and 1F0 hex is 496. With
    // more than eight digits the last eight count.
    EXPECT_EQ(496, TextString("1f-z0").ParseHex());
    EXPECT_EQ(0, TextString().ParseHex());
    EXPECT_EQ(static_cast<int32_t>(0x23456789), TextString("123456789").ParseHex());
    EXPECT_EQ(-1, TextString("ffffffff").ParseHex());

    TextString s("A");
    s.AppendChar(0);
    s.AppendChar('\xFF');
    s.HexEncode();
    EXPECT_EQ("4100FF", Bytes(s));
    s.HexDecode();
    EXPECT_EQ(std::string("A\0\xFF", 3), Bytes(s));
    s = "41424";
    s.HexDecode();
    // A last digit without a partner is dropped.
    EXPECT_EQ("AB", Bytes(s));
    s = "zz4g";
    s.HexDecode();
    // Unlike ParseHex, decoding does not skip a bad digit but takes it as 0, so "zz" gives 00 and
    // "4g" gives 40.
    EXPECT_EQ(std::string("\0\x40", 2), Bytes(s));
    EXPECT_EQ(15, HexDigitValue('f'));
    EXPECT_EQ(0, HexDigitValue('g'));
}

TEST(TextStringWide, RoundTripThroughUtf16) {
    const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e acute, euro, emoji
    const std::u16string wide = TextString(text).ToBstr();
    // The 10 UTF-8 bytes become 5 UTF-16 units, since the emoji needs a surrogate pair.
    EXPECT_EQ(u"a\u00E9\u20AC\U0001F600", wide);
    TextString back("old");
    back.AssignWide(wide.c_str());
    EXPECT_EQ(text, Bytes(back));
}

TEST(TextStringWide, ConversionEdgeCases) {
    TextString s("x");
    s.AssignWide(u"");
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(48, s.GetCapacity());
    // Half a surrogate pair has no character of its own and is replaced by U+FFFD, which is EF BF
    // BD in UTF-8.
    s = u"\xD800z";
    EXPECT_EQ("\xEF\xBF\xBDz", Bytes(s));
    s.AssignWide(nullptr);
    EXPECT_TRUE(s.IsEmpty());

    TextString binary("a");
    binary.AppendChar(0);
    binary.Append("b");
    // The conversion ends at the first zero byte, although the text itself is 3 bytes long.
    EXPECT_EQ(u"a", binary.ToBstr());
    EXPECT_EQ(u"", TextString().ToBstr());
    // Bytes that are not UTF-8 read as Windows-1252.
    EXPECT_EQ(u"\u20AC\u00E9", TextString("\x80\xE9").ToBstr());
}

}  // namespace
