/*
 * Checks how a registry value turns typed data into raw bytes and how it reads bytes back as a
 * number, a text or a list. The first test goes through the setters and compares the stored bytes;
 * the others plant bytes with the Value helper and look at one kind of reading each, since the
 * type decides how the same bytes are understood.
 */
#include "foundation/RegistryValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "support/TextBytes.h"

namespace {

// Pairs a type with raw bytes, so that tests can use data the typed setters would not produce,
// such as a DWORD of two bytes. The size comes from the std::string, so zero bytes inside it
// count.
RegistryValue Value(int32_t type, const std::string& bytes) {
    RegistryValue value;
    value.SetBinary(bytes.data(), static_cast<int>(bytes.size()), type);
    return value;
}

TEST(RegistryValueTest, SettersStoreTheRegistryBytes) {
    RegistryValue value;
    value.SetString("abc");
    // The explicit length keeps the terminating zero in the comparison: it is part of the stored
    // data, 4 bytes for "abc".
    EXPECT_EQ(Bytes(value.data), std::string("abc\0", 4));
    EXPECT_EQ(value.type, RegistryValue::kString);
    value.SetExpandString("%HOME%");
    EXPECT_EQ(Bytes(value.data), std::string("%HOME%\0", 7));
    EXPECT_EQ(value.type, RegistryValue::kExpandString);
    // 258 is 0x0102, so the two number setters must store the same bytes in opposite order: 02 01
    // 00 00 here and 00 00 01 02 for big endian.
    value.SetDword(258);
    EXPECT_EQ(Bytes(value.data), std::string("\x02\x01\0\0", 4));
    value.SetDwordBigEndian(258);
    EXPECT_EQ(Bytes(value.data), std::string("\0\0\x01\x02", 4));
    EXPECT_EQ(value.type, RegistryValue::kDwordBigEndian);
    EXPECT_EQ(value.GetNumber(), 258);

    StringList lines;
    lines.AddString("a");
    lines.AddString("b");
    // Each line ends with a zero byte and one more closes the list, which makes 5 bytes for "a"
    // and "b".
    value.SetMultiString(lines);
    EXPECT_EQ(Bytes(value.data), std::string("a\0b\0\0", 5));
    EXPECT_EQ(value.type, RegistryValue::kMultiString);

    value.Clear();
    EXPECT_EQ(value.type, RegistryValue::kNone);
    EXPECT_EQ(value.data.GetLength(), 0);
}

// Text gives the number it starts with, so "42abc" is 42 and "5.5E3" is 5500, and one out of range
// is held at the nearest int32 limit. A multi-string counts by its first item. A DWORD with fewer
// than four bytes gives 0, and so does binary data, even when its four bytes would make a 5.
TEST(RegistryValueTest, NumbersFollowTheType) {
    struct Case {
        int32_t type;
        std::string data;
        int32_t expected;
    } const cases[] = {
        {RegistryValue::kString, std::string("42abc\0", 6), 42},
        {RegistryValue::kExpandString, std::string(" -7\0", 4), -7},
        {RegistryValue::kMultiString,
         std::string("12\0"
                     "34\0\0",
                     7),
         12},
        {RegistryValue::kString, std::string("99999999999\0", 12), INT32_MAX},
        {RegistryValue::kString, std::string("5.5E3\0", 6), 5500},
        {RegistryValue::kString, std::string("-99999999999\0", 13), INT32_MIN},
        {RegistryValue::kDword, std::string("\xff\xff\xff\xff", 4), -1},
        {RegistryValue::kDword, std::string("\x01\x02", 2), 0},
        {RegistryValue::kDwordBigEndian, std::string("\x01\x02\x03", 3), 0},
        {RegistryValue::kBinary, std::string("\x05\0\0\0", 4), 0},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Value(test.type, test.data).GetNumber(), test.expected)
            << test.type << " " << test.data;
    }
}

TEST(RegistryValueTest, TextFollowsTheType) {
    TextString text;
    // A string ends at its first zero byte whatever follows, while the binary value below keeps
    // its zero and all 3 bytes.
    Value(RegistryValue::kString, std::string("ab\0cd\0", 6)).GetText(text);
    EXPECT_EQ(Bytes(text), "ab");
    Value(RegistryValue::kDwordBigEndian, std::string("\0\0\x01\x02", 4)).GetText(text);
    EXPECT_EQ(Bytes(text), "258");
    Value(RegistryValue::kBinary, std::string("a\0b", 3)).GetText(text);
    EXPECT_EQ(Bytes(text), std::string("a\0b", 3));
}

// A zero byte at the very start is skipped, but an empty item after a first one ends the list, so
// "a\0\0b" gives only "a". The last item may lack its zero, as "bc" does, yet a single byte "a"
// gives no item.
TEST(RegistryValueTest, MultiStringsSplitAtZeroBytes) {
    struct Case {
        std::string data;
        std::vector<std::string> items;
    } const cases[] = {
        {std::string("a\0b\0\0", 5), {"a", "b"}},
        {std::string("\0a\0b\0\0", 6), {"a", "b"}},
        {std::string("a\0\0b\0\0", 6), {"a"}},
        {std::string("a\0bc", 4), {"a", "bc"}},
        {std::string("\0\0", 2), {}},
        {std::string("a", 1), {}},
        {"", {}},
    };
    for (const Case& test : cases) {
        StringList list;
        // An entry put in beforehand shows that GetList replaces the contents, also when the data
        // holds no item.
        list.AddString("left over");
        Value(RegistryValue::kMultiString, test.data).GetList(list);
        EXPECT_EQ(Items(list), test.items) << test.data;
    }
    // A type that is not a multi-string gives a list of one item, its text.
    StringList list;
    Value(RegistryValue::kDword, std::string("\x07\0\0\0", 4)).GetList(list);
    EXPECT_EQ(Items(list), std::vector<std::string>{"7"});
}

}  // namespace
