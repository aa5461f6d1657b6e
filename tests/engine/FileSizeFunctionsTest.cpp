#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/InterpreterCoreScript.h"
#include "support/TempDirectory.h"

namespace {

// Sizes come from the 64-bit size: a file of 2 GB or more keeps its kilobytes and megabytes,
// and FILESIZEB shows the largest 32-bit number instead of a wrapped one.
TEST(FileSizeFunctions, LargeFilesKeepTheirSizes) {
    TempDirectory tree;
    const std::string path = tree.Write("big.bin", "");
    std::filesystem::resize_file(path, 3ull << 30);
    InterpreterCoreScript script;
    const std::string file = "\"" + path + "\"";
    EXPECT_EQ(script.Evaluate("R = FILESIZEB(" + file + ");", "R"), "2147483647");
    EXPECT_EQ(script.Evaluate("R = FILESIZEM(" + file + ");", "R"), "3072");
    EXPECT_EQ(script.Evaluate("R = FILESIZE(" + file + ");", "R"), "3145728");
}

}  // namespace
