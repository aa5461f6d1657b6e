#include "datastores/files/SafeFileCopy.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/ExternalFile.h"
#include "support/TempDirectory.h"

namespace {

// A directory of its own in /dev/shm, removed with what it holds.
class SharedMemoryDirectory {
public:
    SharedMemoryDirectory() {
        char pattern[] = "/dev/shm/frelk-test-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            root = pattern;
        }
    }
    SharedMemoryDirectory(const SharedMemoryDirectory&) = delete;
    SharedMemoryDirectory& operator=(const SharedMemoryDirectory&) = delete;
    ~SharedMemoryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
};

bool OnOneDevice(const std::string& first, const std::string& second) {
    struct stat firstStatus {};
    struct stat secondStatus {};
    return ::stat(first.c_str(), &firstStatus) == 0 && ::stat(second.c_str(), &secondStatus) == 0 &&
           firstStatus.st_dev == secondStatus.st_dev;
}

// A rename cannot cross file systems: the file is copied and the original deleted, and a target
// that is there is kept unless replacing is asked for.
TEST(MoveFileTest, AFileMovedToAnotherFileSystemLeavesItsOldPlace) {
    TempDirectory here;
    SharedMemoryDirectory there;
    if (there.root.empty() || OnOneDevice(here.Root(), there.root)) {
        GTEST_SKIP() << "no second file system in /dev/shm";
    }
    const std::string source = here.Write("a.txt", "moved bytes");
    const std::string target = there.root + "/kept.txt";
    std::ofstream(target) << "kept";

    EXPECT_THROW(MoveFile(source.c_str(), target.c_str(), false), ExternalFileException);
    EXPECT_EQ(ReadFileBytes(target), "kept");
    EXPECT_EQ(ReadFileBytes(source), "moved bytes");

    MoveFile(source.c_str(), target.c_str(), true);
    EXPECT_EQ(ReadFileBytes(target), "moved bytes");
    EXPECT_FALSE(here.Exists("a.txt"));

    MoveFile(target.c_str(), here.Path("back.txt").c_str(), false);
    EXPECT_EQ(here.Read("back.txt"), "moved bytes");
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
