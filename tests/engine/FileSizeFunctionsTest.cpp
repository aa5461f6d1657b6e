#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/InterpreterCoreScript.h"
#include "support/TempDirectory.h"

namespace {

// Sizes come from the 64-bit size: a file of 2 GB or more keeps its bytes, kilobytes and
// megabytes, also past 4 GB where the low 32 bits alone would look small.
TEST(FileSizeFunctions, LargeFilesKeepTheirSizes) {
    const struct {
        unsigned long long bytes;
        const char* shownBytes;
        const char* megabytes;
        const char* kilobytes;
    } cases[] = {{3ull << 30, "3221225472", "3072", "3145728"},
                 {(4ull << 30) + 5, "4294967301", "4096", "4194304"}};
    TempDirectory tree;
    const std::string path = tree.Write("big.bin", "");
    const std::string file = "\"" + path + "\"";
    InterpreterCoreScript script;
    for (const auto& c : cases) {
        std::filesystem::resize_file(path, c.bytes);
        EXPECT_EQ(script.Evaluate("R = FILESIZEB(" + file + ");", "R"), c.shownBytes);
        EXPECT_EQ(script.Evaluate("R = FILESIZEM(" + file + ");", "R"), c.megabytes);
        EXPECT_EQ(script.Evaluate("R = FILESIZE(" + file + ");", "R"), c.kilobytes);
    }
}

}  // namespace
