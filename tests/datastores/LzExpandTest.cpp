#include "datastores/files/LzExpand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Packed(char sizeByte, const std::string& data) {
    return std::string("SZDD\x88\xF0\x27\x33", 8) + "A" + "x" + std::string(1, sizeByte) +
           std::string(3, '\0') + data;
}

TEST(LzExpand, ExpandsLiteralsAndReferencesIntoTheWindow) {
    // Literals A, B, C, a reference back to them (window place 0xFF0, 9 bytes) and a line feed.
    const std::string abc = Packed(13, std::string("\x17"
                                                   "ABC\xF0\xF6\n",
                                                   7));
    EXPECT_EQ(LzExpand(abc), "ABCABCABCABC\n");
    // A reference before anything was written reads the blanks the window starts with.
    const std::string blanks = Packed(4, std::string("\x02\x00\x00"
                                                     "z",
                                                     4));
    EXPECT_EQ(LzExpand(blanks), "   z");
}

TEST(LzExpand, StopsAtTheHeaderSizeAndAtTruncatedData) {
    EXPECT_EQ(LzExpand(Packed(5, std::string("\x17"
                                             "ABC\xF0\xF6\n",
                                             7))),
              "ABCAB");
    EXPECT_EQ(LzExpand(Packed(100, std::string("\x17"
                                               "ABC\xF0",
                                               5))),
              "ABC");
    EXPECT_EQ(LzExpand(Packed(100, "")), "");
}

TEST(LzExpand, LeavesOtherFilesAsTheyAre) {
    EXPECT_EQ(LzExpand("plain text"), "plain text");
    EXPECT_EQ(LzExpand(std::string("SZDD\x88\xF0\x27\x33", 8)),
              std::string("SZDD\x88\xF0\x27\x33", 8));
}

}  // namespace
