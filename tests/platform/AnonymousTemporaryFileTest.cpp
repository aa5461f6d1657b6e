#include "platform/files/AnonymousTemporaryFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDirectory.h"
#include "support/TemporaryFolderSetting.h"

namespace {

// The bytes the file system holds for the file open as the only one of this process in the
// folder; -1 when there is none.
long long StoredBytesOfTheFileIn(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
        struct stat facts {};
        if (!failed && target.rfind(folder + "/", 0) == 0 &&
            stat(entry.path().c_str(), &facts) == 0) {
            return static_cast<long long>(facts.st_blocks) * 512;
        }
    }
    return -1;
}

// The file is made in the temporary folder without a name: nothing shows there, while the file
// holds what was written at its offsets; what is discarded goes back to the file system, and
// the closed file is gone. A folder that cannot hold it is told.
TEST(AnonymousTemporaryFile, HoldsItsBytesWithoutANameAndGivesBackWhatIsDiscarded) {
    TempDirectory folder;
    TemporaryFolderSetting setting(folder.Root());
    EXPECT_EQ(platform::TemporaryFolder(), folder.Root());
    EXPECT_GT(platform::TemporaryFolderFreeSpace(), 0u);
    platform::AnonymousTemporaryFile file;
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));
    const std::string block(1024 * 1024, 'b');
    for (int number = 0; number < 4; ++number) {
        ASSERT_TRUE(file.WriteAt(static_cast<std::uint64_t>(number) * block.size(), block.data(),
                                 block.size()));
    }
    ASSERT_TRUE(file.WriteAt(4 * block.size(), "end", 3));
    char read[4] = {};
    EXPECT_EQ(file.ReadAt(4 * block.size() - 1, read, sizeof read), 4);
    EXPECT_EQ(std::string(read, 4), "bend");
    const long long before = StoredBytesOfTheFileIn(folder.Root());
    ASSERT_GE(before, 4 * 1024 * 1024);
    file.Discard(3 * block.size() + 10);
    EXPECT_LE(StoredBytesOfTheFileIn(folder.Root()), before - 3 * 1024 * 1024);
    EXPECT_EQ(file.ReadAt(4 * block.size(), read, 3), 3);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(StoredBytesOfTheFileIn(folder.Root()), -1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));

    TemporaryFolderSetting missing(folder.Root() + "/none");
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(platform::TemporaryFolderFreeSpace(), 0u);
}

}  // namespace
