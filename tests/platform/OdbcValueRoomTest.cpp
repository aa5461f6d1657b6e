/*
 * Checks two measures of UTF-8 text, both in bytes: how much of a text is left once a character
 * cut short at its end is dropped, and how long its first character is.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/odbc/OdbcValueRoom.h"

namespace platform {
namespace {

// In "Gr\xc3\xbc\xc3" the last byte announces a second one that is not there, so 4 of 5 bytes
// remain. Bytes that belong to no character are kept, not dropped.
TEST(WholeCharactersLengthTest, DropsACharacterThatTheEndCutsShort) {
    const struct {
        std::string_view text;
        size_t length;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"Gr\xc3\xbc\xc3", 4},
        {"Gr\xc3\xbc", 4},
        {"\xe2\x82\xac\xe2\x82", 3},
        {"\xe2\x82\xac", 3},
        {"a\xf0\x9f\x98", 1},
        {"a\xf0\x9f\x98\x80", 5},
        {"\x80\x80\x80\x80", 4},
        {"ab\xf8", 3},  // starts no character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WholeCharactersLength(c.text), c.length) << c.text;
    }
}

TEST(CharacterLengthTest, TakesAWholeSequenceOrOneByte) {
    // Some literals are split in two because an "a" straight after \xc3 would be read as another
    // hex digit.
    const struct {
        std::string_view text;
        size_t length;
    } cases[] = {
        {"", 0},
        {"ab", 1},
        {"\xc3\xbc!", 2},
        {"\xe2\x82\xac", 3},
        {"\xf0\x9f\x98\x80", 4},
        {"\xe2\x82", 1},  // cut short by the end
        {"\xc3"
         "a",
         1},  // no continuation byte
        {"\xf0\x9f\x98"
         "a",
         1},
        {"\x80\x80", 1},  // a continuation byte alone
        {"\xf8\x80", 1},  // starts no character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterLength(c.text), c.length) << c.text;
    }
}

}  // namespace
}  // namespace platform
