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

// TRUNCATE holds the part it keeps in memory, up to 2 GB: a larger size than that is refused
// and the file stays, never cut to 2 GB; a size above the file's leaves it as it is.
TEST(FileSizeFunctions, TruncateBeyondTwoGigabytesIsRefused) {
    TempDirectory tree;
    const std::string path = tree.Write("big.bin", "");
    std::filesystem::resize_file(path, 3ull << 30);
    InterpreterCoreScript script;
    const std::string file = "\"" + path + "\"";
    ASSERT_EQ(script.Run(("TRUNCATE " + file + " SIZE 2500000000 STATUS S1; A = FILESIZEB(" + file +
                          "); TRUNCATE " + file + " SIZE 5000000000 STATUS S2; B = FILESIZEB(" +
                          file + ");")
                             .c_str()),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("S1"), "TRUNCATE keeps at most 2147483647 bytes");
    EXPECT_EQ(script.Lines("A"), "3221225472");
    EXPECT_EQ(script.Lines("S2"), "OK");
    EXPECT_EQ(script.Lines("B"), "3221225472");
}

// The size is read whole in every form a script writes numbers in: 1e36 (which a script writes
// "1.e+036") and "9.5E18" are not below the file's size and leave it alone, "2E3" keeps 2000
// bytes.
TEST(FileSizeFunctions, TruncateReadsTheSizeWhole) {
    const struct {
        const char* size;
        const char* kept;
    } cases[] = {{"1000000000000000000 * 1000000000000000000", "3000"},
                 {"\"9.5E18\"", "3000"},
                 {"\"2E3\"", "2000"},
                 {"\" 12 \"", "12"},
                 {"\"-0\"", "0"},
                 {"\"\"", "0"},
                 // A size that is not one whole number leaves the file and says why.
                 {"\"abc\"", "SIZE \"abc\" is not a whole number 3000"},
                 {"\" \"", "SIZE \" \" is not a whole number 3000"},
                 {"\"12abc\"", "SIZE \"12abc\" is not a whole number 3000"},
                 {"\"1,000\"", "SIZE \"1,000\" is not a whole number 3000"},
                 {"\"0x10\"", "SIZE \"0x10\" is not a whole number 3000"},
                 {"\"1.5\"", "SIZE \"1.5\" is not a whole number 3000"},
                 {"\"1e-5\"", "SIZE \"1e-5\" is not a whole number 3000"},
                 {"1 / 3", "SIZE \"0.333333333333\" is not a whole number 3000"},
                 {"\"1E400\"", "SIZE \"1E400\" is not a whole number 3000"},
                 {"\"nan\"", "SIZE \"nan\" is not a whole number 3000"},
                 {"\"inf\"", "SIZE \"inf\" is not a whole number 3000"}};
    TempDirectory tree;
    InterpreterCoreScript script;
    for (const auto& c : cases) {
        const std::string path = tree.Write("g.txt", std::string(3000, 'x'));
        const std::string file = "\"" + path + "\"";
        EXPECT_EQ(script.Evaluate("X = " + std::string(c.size) + "; TRUNCATE " + file +
                                      " SIZE X STATUS S; R = S & \" \" & FILESIZEB(" + file + ");",
                                  "R"),
                  std::string(c.kept[0] == 'S' ? "" : "OK ") + c.kept)
            << c.size;
    }
}

}  // namespace
