#include "datastores/ReplaceFileContents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ReplaceFileContentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("FRELK_TEST_TMP");
        std::string pattern = (base ? fs::path(base) : fs::temp_directory_path()) / "replXXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { fs::remove_all(directory_); }

    static std::string Read(const fs::path& path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(directory_), {}));
    }

    fs::path directory_;
};

TEST_F(ReplaceFileContentsTest, ReplacesTheFileAndKeepsItsPermissions) {
    const fs::path file = directory_ / "a.txt";
    ASSERT_TRUE(ReplaceFileContents(file, std::string_view("new\0file", 8)));
    EXPECT_EQ(Read(file), std::string("new\0file", 8));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(ReplaceFileContents(file, "second"));
    EXPECT_EQ(Read(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ReplaceFileContentsTest, WritesThroughASymbolicLink) {
    const fs::path target = directory_ / "target.txt";
    const fs::path link = directory_ / "link.txt";
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    ASSERT_TRUE(ReplaceFileContents(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "new");
}

TEST_F(ReplaceFileContentsTest, AFailureLeavesNothingBehind) {
    EXPECT_FALSE(ReplaceFileContents(directory_ / "missing" / "a.txt", "x"));
    EXPECT_EQ(errno, ENOENT);
    // A directory in the file's place cannot be replaced; the temporary file is removed.
    fs::create_directory(directory_ / "dir");
    EXPECT_FALSE(ReplaceFileContents(directory_ / "dir", "x"));
    EXPECT_TRUE(fs::is_directory(directory_ / "dir"));
    EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
