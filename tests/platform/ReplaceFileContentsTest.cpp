#include "platform/files/ReplaceFileContents.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFileContentsTest : public ::testing::Test {
protected:
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(directory), {}));
    }

    TempDirectory scratch;
    const fs::path directory{scratch.Root()};
};

TEST_F(ReplaceFileContentsTest, ReplacesTheFileAndKeepsItsPermissions) {
    const fs::path file = directory / "a.txt";
    ASSERT_TRUE(platform::ReplaceFileContents(file, std::string_view("new\0file", 8)));
    EXPECT_EQ(ReadFileBytes(file), std::string("new\0file", 8));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(platform::ReplaceFileContents(file, "second"));
    EXPECT_EQ(ReadFileBytes(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ReplaceFileContentsTest, WritesThroughASymbolicLink) {
    const fs::path target = directory / "target.txt";
    const fs::path link = directory / "link.txt";
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    ASSERT_TRUE(platform::ReplaceFileContents(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "new");
}

TEST_F(ReplaceFileContentsTest, AFailureLeavesNothingBehind) {
    EXPECT_FALSE(platform::ReplaceFileContents(directory / "missing" / "a.txt", "x"));
    EXPECT_EQ(errno, ENOENT);
    // A directory in the file's place cannot be replaced; the temporary file is removed.
    fs::create_directory(directory / "dir");
    EXPECT_FALSE(platform::ReplaceFileContents(directory / "dir", "x"));
    EXPECT_TRUE(fs::is_directory(directory / "dir"));
    EXPECT_EQ(EntryCount(), 1u);
}

// Forks a child that runs the body and ends; returns its process id once it has ended.
pid_t EndedChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(ReplaceFileContentsTest, WritesKilledHalfwayLeaveNoFilesThatPileUp) {
    const fs::path file = directory / "params.ini";
    const std::string big(32 * 1024 * 1024, 'x');
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t writer = fork();
        if (writer == 0) {
            for (;;) {
                platform::ReplaceFileContents(file, big);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    ASSERT_TRUE(platform::ReplaceFileContents(file, "whole"));
    EXPECT_EQ(ReadFileBytes(file), "whole");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ReplaceFileContentsTest, OnlyTemporaryFilesOfEndedWritersAreRemoved) {
    const pid_t ended = EndedChild([] {});
    const std::string alive = std::to_string(getppid());
    const fs::path file = directory / "p.ini";
    const std::vector<std::string> kept = {
        "p.ini.tmp" + alive + "-0123abcd",                      // a writer at work
        "p.ini.tmp" + std::to_string(ended) + "-0123abc",       // not such a name
        "p.ini.tmp" + std::to_string(ended) + "-0123abcd.bak",  //
        "q.ini.tmp" + std::to_string(ended) + "-0123abcd",      // another file's
        "p.ini.tmpnotes",                                       //
    };
    for (const std::string& name : kept) {
        std::ofstream(directory / name) << "x";
    }
    std::ofstream(directory / ("p.ini.tmp" + std::to_string(ended) + "-0123abcd")) << "x";
    ASSERT_TRUE(platform::ReplaceFileContents(file, "new"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::vector<std::string> expected = kept;
    expected.push_back("p.ini");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

}  // namespace
