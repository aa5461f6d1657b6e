#include "platform/files/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

// A log that starts anew removes only a regular file of its name; whatever else has the name
// stays as it is, and the answer names it and says what it is.
TEST(RemoveRegularFileTest, RemovesOnlyARegularFile) {
    TempDirectory directory;
    const std::string file = directory.Write("file.log", "old\n");
    EXPECT_EQ(platform::RemoveRegularFile(file), "");
    EXPECT_FALSE(directory.Exists("file.log"));
    EXPECT_EQ(platform::RemoveRegularFile(file), "") << "a missing file is no failure";

    const std::string target = directory.Write("target.txt", "kept\n");
    const std::string folder = directory.MakeDirectory("folder.log");
    const std::string link = directory.Path("link.log");
    fs::create_symlink(target, link);
    const std::string dangling = directory.Path("dangling.log");
    fs::create_symlink(directory.Path("nothing"), dangling);
    const std::string pipe = directory.Path("pipe.log");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const std::string& path;
        const char* what;
    } cases[] = {
        {folder, " is a directory"},
        {link, " is a symbolic link"},
        {dangling, " is a symbolic link"},
        {pipe, " is a FIFO"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(platform::RemoveRegularFile(test.path), test.path + test.what);
        EXPECT_TRUE(fs::exists(fs::symlink_status(test.path))) << test.path;
    }
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(directory.Read("target.txt"), "kept\n");

    // A device node of the test's own (the null device's numbers); only a privileged run may
    // make one.
    const std::string device = directory.Path("device.log");
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        EXPECT_EQ(platform::RemoveRegularFile(device), device + " is a device");
        EXPECT_TRUE(fs::is_character_file(device));
    }
}

}  // namespace
