#include "datastores/files/LzExpand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A packed file: the header, whose original size is four bytes with the lowest first, and data.
std::string Packed(uint32_t size, const std::string& data) {
    std::string file = std::string("SZDD\x88\xF0\x27\x33", 8) + "A" + "x";
    for (int shift = 0; shift < 32; shift += 8) {
        file.push_back(static_cast<char>(size >> shift & 0xFF));
    }
    return file + data;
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

TEST(LzExpand, TakesTheOriginalSizeFromAllFourBytes) {
    // An "A", then fifteen references of 18 bytes to it: 271 bytes, cut to the 261 of the header.
    std::string data(
        "\x01"
        "A");
    for (int n = 0; n < 15; ++n) {
        if (n == 7) {
            data.push_back('\0');
        }
        data.append("\xF0\xFF");
    }
    EXPECT_EQ(LzExpand(Packed(261, data)), std::string(261, 'A'));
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
    // Only method "A" is known.
    std::string otherMethod = Packed(4, std::string("\x0F"
                                                    "abcd",
                                                    5));
    otherMethod[8] = 'B';
    EXPECT_EQ(LzExpand(otherMethod), otherMethod);
}

}  // namespace
