/*
 * Feeds fixed mount-table and memory text to MountTable and ParseMemoryFacts and checks the drives
 * and byte counts they return, so the results do not depend on the machine that runs the tests.
 * The mount text goes through a fixture file because the table is built from a path, while the
 * memory text is passed in directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/system/MountTable.h"
#include "platform/system/SystemFacts.h"

namespace platform {
namespace {

std::string WriteFixture(const char* name, const char* text) {
    const char* folder = std::getenv("FRELK_TEST_TMP");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller opens the returned path.
    std::ofstream(path) << text;
    return path;
}

TEST(MountTableTest, ListsDrivesWithTheirKinds) {
    const std::string path = WriteFixture("mounts.fixture",
                                          "overlay / overlay rw,relatime 0 0\n"
                                          "proc /proc proc rw 0 0\n"
                                          "sysfs /sys sysfs ro 0 0\n"
                                          "tmpfs /dev/shm tmpfs rw 0 0\n"
                                          "server:/export /mnt/share nfs4 rw 0 0\n"
                                          "/dev/sr0 /media/cd\\040disc iso9660 ro 0 0\n"
                                          "//host/share /mnt/win cifs rw 0 0\n"
                                          "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                                          "/dev/sda1 /data ext4 rw 0 0\n"
                                          "tmpfs /data tmpfs rw 0 0\n"
                                          "broken-line-without-fields\n");
    // Eleven lines give six drives: proc, sysfs, cgroup2 and the broken line are dropped, and \040
    // in a mount point is decoded to a space. /data is mounted twice and stays one entry, with the
    // kind of the later tmpfs line.
    const MountTable table(path.c_str());
    struct Drive {
        const char* root;
        DriveKind kind;
    } const expected[] = {
        {"/", DriveKind::kFixed},           {"/dev/shm", DriveKind::kRamDisk},
        {"/mnt/share", DriveKind::kRemote}, {"/media/cd disc", DriveKind::kCdRom},
        {"/mnt/win", DriveKind::kRemote},   {"/data", DriveKind::kRamDisk},
    };
    ASSERT_EQ(table.Drives().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(table.Drives()[i].root, expected[i].root);
        EXPECT_EQ(table.Drives()[i].kind, expected[i].kind) << expected[i].root;
    }
    EXPECT_EQ(table.KindOf("/"), DriveKind::kFixed);
    // Lookups accept a trailing slash and backslashes, but need a listed mount point: /mnt is only
    // the parent of some, and /proc was filtered out.
    EXPECT_EQ(table.KindOf("/mnt/share/"), DriveKind::kRemote);
    EXPECT_EQ(table.KindOf("\\dev\\shm"), DriveKind::kRamDisk);
    EXPECT_EQ(table.KindOf("/mnt"), DriveKind::kNoRootDirectory);
    EXPECT_EQ(table.KindOf("/proc"), DriveKind::kNoRootDirectory);
    EXPECT_TRUE(MountTable("/no/such/table").Drives().empty());
}

TEST(SystemFactsTest, ReadsMemoryInBytes) {
    const MemoryFacts facts = ParseMemoryFacts(
        "MemTotal:        2048 kB\nMemFree:   100 kB\nMemAvailable:    1024 kB\n"
        "SwapTotal:       512 kB\nSwapFree:        256 kB\n");
    EXPECT_EQ(facts.totalPhysical, 2048u * 1024);
    // Free memory is MemAvailable (1024), not MemFree (100). The page file figures add physical
    // memory to swap: 2048 + 512 = 2560 and 1024 + 256 = 1280.
    EXPECT_EQ(facts.freePhysical, 1024u * 1024);
    EXPECT_EQ(facts.totalPageFile, 2560u * 1024);
    EXPECT_EQ(facts.freePageFile, 1280u * 1024);
    // Without a MemAvailable line MemFree takes its place, 4 * 1024 = 4096; a value that is not a
    // number counts as 0.
    EXPECT_EQ(ParseMemoryFacts("MemTotal: 10 kB\nMemFree: 4 kB\n").freePhysical, 4096u);
    EXPECT_EQ(ParseMemoryFacts("MemTotal: lots\n").totalPhysical, 0u);
}

}  // namespace
}  // namespace platform
