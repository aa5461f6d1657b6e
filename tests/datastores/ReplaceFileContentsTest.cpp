/*
 * Checks that a replacement swaps in the whole new content, keeps the file's mode, follows
 * symbolic links and leaves no stray file behind. Each test works in its own scratch directory,
 * whose entry count exposes a leftover temporary file.
 */
#include "datastores/ReplaceFileContents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFileContentsTest : public ::testing::Test {
protected:
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(directory), {}));
    }

    TempDirectory scratch;
    // Members are initialised in declaration order, so this must stay below scratch.
    const fs::path directory{scratch.Root()};
};

TEST_F(ReplaceFileContentsTest, ReplacesTheFileAndKeepsItsPermissions) {
    const fs::path file = directory / "a.txt";
    // The explicit length 8 carries the NUL inside; a plain literal would stop after "new".
    ASSERT_TRUE(ReplaceFileContents(file, std::string_view("new\0file", 8)));
    EXPECT_EQ(ReadFileBytes(file), std::string("new\0file", 8));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(ReplaceFileContents(file, "second"));
    EXPECT_EQ(ReadFileBytes(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ReplaceFileContentsTest, WritesThroughASymbolicLink) {
    const fs::path target = directory / "target.txt";
    const fs::path link = directory / "link.txt";
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    ASSERT_TRUE(ReplaceFileContents(link, "new"));
    // Renaming a new file over the link's own path would fail here.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "new");
}

TEST_F(ReplaceFileContentsTest, AFailureLeavesNothingBehind) {
    EXPECT_FALSE(ReplaceFileContents(directory / "missing" / "a.txt", "x"));
    // Read errno straight after the call, before another one can overwrite it.
    EXPECT_EQ(errno, ENOENT);
    // A directory in the file's place cannot be replaced; the temporary file is removed.
    fs::create_directory(directory / "dir");
    EXPECT_FALSE(ReplaceFileContents(directory / "dir", "x"));
    EXPECT_TRUE(fs::is_directory(directory / "dir"));
    // The one entry is "dir" itself.
    EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
