/*
 * Checks registry access by full key path, from splitting off the top key to creating, reading,
 * listing and deleting keys and values. Failures are compared by their message text, through a
 * helper that turns the exception into a string. Most tests build a small tree first and then read
 * it back, so they depend on starting with an empty registry, which the fixture provides anew for
 * each test. The last test covers the expansion of environment variables in a text.
 */
#include "foundation/RegistryAccess.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "support/TemporaryRegistry.h"
#include "support/TextBytes.h"

namespace {

// The message of the RegistryAccessException the operation throws, or "" when it throws none.
std::string FailureOf(const std::function<void()>& operation) {
    // Catches RegistryAccessException alone; an exception of another type passes through and fails
    // the test.
    try {
        operation();
    } catch (const RegistryAccessException& exception) {
        return exception.GetExceptionText();
    }
    return "";
}

RegistryValue StringValue(const char* text) {
    RegistryValue value;
    value.SetString(text);
    return value;
}

class RegistryAccessTest : public testing::Test {
protected:
    TemporaryRegistry registry;
};

// The part before the first backslash selects the hive and must match in case, unlike the key
// names below it. Without a backslash the sub key is empty, and a path that starts with one has an
// empty top key name, which is rejected.
TEST_F(RegistryAccessTest, SplitsKeyPaths) {
    TextString subKey;
    EXPECT_EQ(RegistryAccess::SplitKeyPath("HKEY_LOCAL_MACHINE\\Software\\X", subKey),
              platform::RegistryHive::kLocalMachine);
    EXPECT_EQ(Bytes(subKey), "Software\\X");
    EXPECT_EQ(RegistryAccess::SplitKeyPath("HKEY_CURRENT_USER", subKey),
              platform::RegistryHive::kCurrentUser);
    EXPECT_EQ(Bytes(subKey), "");
    EXPECT_EQ(FailureOf([&] { RegistryAccess::SplitKeyPath("hkey_local_machine\\x", subKey); }),
              "Illegal registry top key name: hkey_local_machine");
    EXPECT_EQ(FailureOf([] { RegistryAccess::OpenKey("\\Software", true); }),
              "Illegal registry top key name: ");
}

TEST_F(RegistryAccessTest, SetValueHonoursMayExistAndMustExist) {
    const char* const path = "HKEY_CURRENT_USER\\Software\\Kelvaro\\Frelk";
    EXPECT_EQ(FailureOf([&] {
                  // The last two arguments are mayExist and mustExist. With both true a missing
                  // key is an error; with mustExist false it is created; with mayExist false an
                  // existing key is an error.
                  RegistryAccess::SetValue(path, "v", StringValue("x"), nullptr, true, true);
              }),
              "Key 'HKEY_CURRENT_USER\\Software\\Kelvaro\\Frelk' does not exist");
    // Neither flag: the missing key is created with the class and the value stored.
    RegistryAccess::SetValue(path, "v", StringValue("first"), "the class", true, false);
    EXPECT_EQ(FailureOf([&] {
                  RegistryAccess::SetValue(path, "v", StringValue("second"), nullptr, false, false);
              }),
              "Key 'HKEY_CURRENT_USER\\Software\\Kelvaro\\Frelk' already exists");

    RegistryValue read;
    // Key and value names are found regardless of case.
    RegistryAccess::QueryValue("HKEY_CURRENT_USER\\SOFTWARE\\KELVARO\\frelk", "V", read);
    EXPECT_EQ(read.type, RegistryValue::kString);
    // The stored data includes the terminating null, five letters and one more byte; the length is
    // given because a plain literal would be cut at the null.
    EXPECT_EQ(Bytes(read.data), std::string("first\0", 6));
    TextString keyClass;
    EXPECT_TRUE(RegistryAccess::GetKeyClass(path, keyClass));
    EXPECT_EQ(Bytes(keyClass), "the class");
    // Unlike the other calls, this one reports a missing key or an illegal top key by returning
    // false instead of throwing, and a missing key also clears the class text.
    EXPECT_FALSE(RegistryAccess::GetKeyClass("HKEY_CURRENT_USER\\Nowhere", keyClass));
    EXPECT_EQ(keyClass.GetLength(), 0);
    EXPECT_FALSE(RegistryAccess::GetKeyClass("HKEY_NOWHERE\\x", keyClass));
}

TEST_F(RegistryAccessTest, ValuesRoundTripByteExact) {
    const char* const path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvaro\\Types";
    StringList lines;
    lines.AddString("a");
    lines.AddString("b");
    RegistryValue multi;
    multi.SetMultiString(lines);
    RegistryValue bigEndian;
    bigEndian.SetDwordBigEndian(258);
    RegistryValue number;
    number.SetDword(-2);
    RegistryValue binary;
    // The length is passed explicitly because the data contains null bytes, which must survive.
    binary.SetBinary("\0\xff\0", 3, RegistryValue::kBinary);
    for (const auto& [name, value] : std::vector<std::pair<const char*, RegistryValue>>{
             {"multi", multi}, {"big", bigEndian}, {"number", number}, {"binary", binary}}) {
        RegistryAccess::SetValue(path, name, value, nullptr, true, false);
    }

    RegistryValue read;
    RegistryAccess::QueryValue(path, "multi", read);
    EXPECT_EQ(read.type, RegistryValue::kMultiString);
    // Each string ends in a null and one more null closes the list: a, null, b, null, null make 5
    // bytes.
    EXPECT_EQ(Bytes(read.data), std::string("a\0b\0\0", 5));
    StringList items;
    read.GetList(items);
    EXPECT_EQ(Items(items), (std::vector<std::string>{"a", "b"}));
    RegistryAccess::QueryValue(path, "big", read);
    // 258 is 1 times 256 plus 2, stored with the high byte first, and GetNumber turns it back for
    // this type.
    EXPECT_EQ(Bytes(read.data), std::string("\0\0\x01\x02", 4));
    EXPECT_EQ(read.GetNumber(), 258);
    RegistryAccess::QueryValue(path, "number", read);
    EXPECT_EQ(read.type, RegistryValue::kDword);
    EXPECT_EQ(read.GetNumber(), -2);
    RegistryAccess::QueryValue(path, "binary", read);
    EXPECT_EQ(Bytes(read.data), std::string("\0\xff\0", 3));

    StringList names;
    RegistryAccess::EnumValues(path, names);
    // Values are listed in the order in which they were set, not by name.
    EXPECT_EQ(Items(names), (std::vector<std::string>{"multi", "big", "number", "binary"}));
    RegistryAccess::DeleteValue(path, "BIG");
    EXPECT_EQ(FailureOf([&] { RegistryAccess::QueryValue(path, "big", read); }),
              "Registry access error: The system cannot find the file specified.");
    // A failed query resets the result, which still held the binary value from the earlier call.
    EXPECT_EQ(read.type, RegistryValue::kNone);
}

TEST_F(RegistryAccessTest, CreatesEnumeratesAndDeletesKeys) {
    // The missing keys on the way, Tree, b and deep, are created too. The result tells whether the
    // last key is new, so the second call, which differs in case alone, returns false.
    EXPECT_TRUE(RegistryAccess::CreateKey("HKEY_CURRENT_USER\\Tree\\b\\deep\\deeper", nullptr));
    EXPECT_FALSE(RegistryAccess::CreateKey("HKEY_CURRENT_USER\\TREE\\B", "ignored"));
    EXPECT_TRUE(RegistryAccess::CreateKey("HKEY_CURRENT_USER\\Tree\\A", nullptr));
    RegistryAccess::SetValue("HKEY_CURRENT_USER\\Tree\\b\\deep", "v", StringValue("x"), nullptr,
                             true, true);
    StringList names;
    // Shows that EnumKeys replaces the contents of the list and does not add to them.
    names.AddString("left over");
    RegistryAccess::EnumKeys("HKEY_CURRENT_USER\\Tree", names);
    // A was created after b but is listed first.
    EXPECT_EQ(Items(names), (std::vector<std::string>{"A", "b"}));
    RegistryAccess::EnumKeys("HKEY_CURRENT_USER\\Tree\\A", names);
    EXPECT_TRUE(names.IsEmpty());

    // A key that still has sub keys is not deleted unless the recursive flag is set.
    EXPECT_EQ(FailureOf([] { RegistryAccess::DeleteKey("HKEY_CURRENT_USER\\Tree\\b", false); }),
              "Registry access error: Access is denied.");
    // A backslash at the end of the path is accepted.
    RegistryAccess::DeleteKey("HKEY_CURRENT_USER\\Tree\\b\\", true);
    RegistryAccess::EnumKeys("HKEY_CURRENT_USER\\Tree", names);
    EXPECT_EQ(Items(names), std::vector<std::string>{"A"});
    EXPECT_EQ(FailureOf([] { RegistryAccess::DeleteKey("HKEY_CURRENT_USER\\Tree\\b", true); }),
              "Registry access error: The system cannot find the file specified.");
}

// A path that names just the hive is refused with or without the recursive flag, and the key below
// it is still there afterwards.
TEST_F(RegistryAccessTest, NeverDeletesAWholeHive) {
    RegistryAccess::CreateKey("HKEY_CURRENT_USER\\Keep", nullptr);
    for (bool recursive : {true, false}) {
        EXPECT_EQ(FailureOf([&] { RegistryAccess::DeleteKey("HKEY_CURRENT_USER", recursive); }),
                  "Registry access error: Access is denied.");
    }
    StringList names;
    RegistryAccess::EnumKeys("HKEY_CURRENT_USER", names);
    EXPECT_EQ(Items(names), std::vector<std::string>{"Keep"});
}

TEST_F(RegistryAccessTest, ExpandsEnvironmentVariables) {
    // The text of 14 characters grows to 202, so the result needs far more room than the original.
    const std::string longValue(200, 'p');
    setenv("FRELK_LONG", longValue.c_str(), 1);
    TextString text("[%FRELK_LONG%]");
    RegistryAccess::ExpandEnvironmentText(text);
    EXPECT_EQ(Bytes(text), "[" + longValue + "]");
    TextString plain("no variables here");
    RegistryAccess::ExpandEnvironmentText(plain);
    EXPECT_EQ(Bytes(plain), "no variables here");

    // Three copies of 512 KiB come to 1.5 MiB, which is more than the expansion allows; the call
    // throws and leaves the text as it was.
    setenv("FRELK_HUGE", std::string(512 * 1024, 'h').c_str(), 1);
    TextString huge("%FRELK_HUGE%%FRELK_HUGE%%FRELK_HUGE%");
    EXPECT_EQ(FailureOf([&] { RegistryAccess::ExpandEnvironmentText(huge); }),
              "Registry access error: The data area passed to a system call is too small.");
    EXPECT_EQ(Bytes(huge), "%FRELK_HUGE%%FRELK_HUGE%%FRELK_HUGE%");
}

}  // namespace
