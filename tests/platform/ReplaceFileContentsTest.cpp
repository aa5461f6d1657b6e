#include "platform/files/ReplaceFileContents.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/FileReplacement.h"
#include "platform/files/FileSystem.h"
#include "support/RedirectedStandardInput.h"
#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

std::ptrdiff_t OpenDescriptors() {
    return std::distance(fs::directory_iterator("/proc/self/fd"), {});
}

class ReplaceFileContentsTest : public ::testing::Test {
protected:
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(directory), {}));
    }

    TempDirectory scratch;
    const fs::path directory{scratch.Root()};
};

TEST_F(ReplaceFileContentsTest, ReplacesTheFileAndKeepsItsPermissionsAndAttributeBits) {
    const fs::path file = directory / "a.txt";
    ASSERT_TRUE(platform::ReplaceFileContents(file, std::string_view("new\0file", 8)));
    EXPECT_EQ(ReadFileBytes(file), std::string("new\0file", 8));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(platform::ReplaceFileContents(file, "second"));
    EXPECT_EQ(ReadFileBytes(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntryCount(), 1u);

    // The bits FILEFLAG sets (archived, system) stay with the file's new content.
    if (!platform::SetAttributeBits(file.c_str(), 0x24)) {
        GTEST_SKIP() << "no extended attributes on this file system";
    }
    ASSERT_TRUE(platform::ReplaceFileContents(file, "third"));
    uint32_t bits = 0;
    EXPECT_TRUE(platform::GetAttributeBits(file.c_str(), bits));
    EXPECT_EQ(bits, 0x24u);
    EXPECT_EQ(ReadFileBytes(file), "third");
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

TEST_F(ReplaceFileContentsTest, RefusesAFileWithoutWriteBitsAsEveryUserIsRefusedIt) {
    const fs::path file = directory / "ro.txt";
    const fs::path link = directory / "link.txt";
    std::ofstream(file) << "old";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    fs::create_symlink(file, link);
    for (const fs::path& path : {file, link}) {
        errno = 0;
        EXPECT_FALSE(platform::ReplaceFileContents(path, "new"));
        EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(ReplaceFileContentsTest, RefusesANameThatNamesNoFile) {
    // Each name lies in the test's own folder, so that a fault writes only there.
    for (const std::string& path :
         {directory.string() + "/", directory.string() + "/ ", directory.string() + "/."}) {
        errno = 0;
        EXPECT_FALSE(platform::ReplaceFileContents(path, "new")) << path;
        EXPECT_EQ(errno, EINVAL) << path;
    }
    EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(ReplaceFileContentsTest, WritesDevicesAndFifosInPlace) {
    // A null device of the test's own (only the superuser may make one), never the system's: a
    // fault here must not replace /dev/null.
    const fs::path device = directory / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        ASSERT_TRUE(platform::ReplaceFileContents(device, "nothing"));
        struct stat info;
        ASSERT_EQ(::stat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
        fs::remove(device);
    }

    const fs::path fifo = directory / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(platform::ReplaceFileContents(fifo, "through"));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ReplaceFileContentsTest, KeepsTheOwnerAndTheHardLinks) {
    const fs::path file = directory / "a.txt";
    std::ofstream(file) << "old";
    // Only the superuser may give a file away; anyone else keeps their own files' owner.
    const uid_t owner = ::geteuid() == 0 ? 4321 : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? 4322 : ::getegid();
    ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(platform::ReplaceFileContents(file, "new"));
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const fs::path second = directory / "b.txt";
    fs::create_hard_link(file, second);
    ASSERT_TRUE(platform::ReplaceFileContents(file, "linked"));
    EXPECT_EQ(ReadFileBytes(second), "linked");
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    ASSERT_TRUE(platform::ReplaceFileContents(second, "back"));
    EXPECT_EQ(ReadFileBytes(file), "back");
    EXPECT_EQ(EntryCount(), 2u);
}

// A process that cron starts has standard input closed, so the replacement's first open gets
// descriptor 0: a file with two links still shows the new bytes under both names, and no
// descriptor stays open, that one included.
TEST_F(ReplaceFileContentsTest, ReplacesALinkedFileWithStandardInputClosed) {
    const fs::path file = directory / "a.txt";
    const fs::path second = directory / "b.txt";
    std::ofstream(file) << "old";
    fs::create_hard_link(file, second);
    const std::ptrdiff_t before = OpenDescriptors();
    bool replaced = false;
    std::ptrdiff_t during = 0;
    bool descriptorZeroFree = false;
    {
        const RedirectedStandardInput closed = RedirectedStandardInput::Closed();
        replaced = platform::ReplaceFileContents(file, "new bytes");
        during = OpenDescriptors();
        descriptorZeroFree = ::fcntl(STDIN_FILENO, F_GETFD) == -1;
    }
    EXPECT_TRUE(replaced);
    // The copy of standard input that the closing keeps stands in for descriptor 0.
    EXPECT_EQ(during, before) << "a descriptor stayed open";
    EXPECT_TRUE(descriptorZeroFree) << "descriptor 0 stayed open";
    EXPECT_EQ(ReadFileBytes(file), "new bytes");
    EXPECT_EQ(ReadFileBytes(second), "new bytes");
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    EXPECT_EQ(EntryCount(), 2u);
}

// A new file takes what the directory gives it: in a set-group-ID directory the directory's
// group, also in a run of the superuser (whose own group is another). The owner of an old file
// is copied only onto the new contents of that file.
TEST_F(ReplaceFileContentsTest, ANewFileInASetGroupIdDirectoryGetsTheDirectorysGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser may give the directory a group of another";
    }
    constexpr gid_t kDirectoryGroup = 4323;
    const fs::path shared = directory / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), ::geteuid(), kDirectoryGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    const fs::path file = shared / "new.txt";
    ASSERT_TRUE(platform::ReplaceFileContents(file, "first"));
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, kDirectoryGroup);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(ReadFileBytes(file), "first");
}

// A file with several links is written in place; a writer killed at a random moment leaves its
// complete new contents beside it, which its readers copy in first: every read after a kill
// finds one whole version.
TEST_F(ReplaceFileContentsTest, AKilledWriteIntoALinkedFileIsFinishedBeforeItIsRead) {
    const fs::path file = directory / "linked.dat";
    const std::string versions[] = {std::string(4 * 1024 * 1024, 'x'),
                                    std::string(3 * 1024 * 1024, 'y')};
    ASSERT_TRUE(platform::ReplaceFileContents(file, versions[0]));
    fs::create_hard_link(file, directory / "other.dat");
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    for (int kill = 0; kill < 20; ++kill) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (int round = 0;; ++round) {
                platform::ReplaceFileContents(file, versions[round % 2]);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        platform::FinishInterruptedReplacements(file);
        const std::string contents = ReadFileBytes(directory / "other.dat");
        EXPECT_TRUE(contents == versions[0] || contents == versions[1]) << "kill " << kill;
        EXPECT_EQ(EntryCount(), 2u) << "kill " << kill;
    }
}

}  // namespace
