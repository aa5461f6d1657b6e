#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The kinds of drive the system's scripts know, with their numbers.
enum class DriveKind : int32_t {
    kUnknown = 0,
    kRemovable = 1,
    kFixed = 2,
    kRemote = 3,
    kCdRom = 4,
    kRamDisk = 5,
    kNoRootDirectory = 6,
};

// A mounted file system that stands for a drive: its mount point and its kind.
struct MountedDrive {
    std::string root;
    DriveKind kind = DriveKind::kUnknown;
};

// The mount points of a mount table in the table's order. File systems that hold no files of
// their own (proc, sysfs, cgroups, ...) are left out; a mount point that is mounted again
// keeps its first place and takes the kind of its latest mount.
class MountTable {
public:
    static constexpr const char* kSystemTable = "/proc/self/mounts";
    static constexpr size_t kMaxEntries = 4096;

    // Reads the table at the path; an unreadable table gives no drives.
    explicit MountTable(const char* path = kSystemTable);

    const std::vector<MountedDrive>& Drives() const { return drives; }

    // The kind of the drive mounted at the path ("/" and "/mnt/x/" name the mount points "/"
    // and "/mnt/x"); kNoRootDirectory when no file system is mounted there.
    DriveKind KindOf(std::string_view path) const;

    // The kind of a file system by its type, and by its device for the removable test.
    static DriveKind KindOfFileSystem(std::string_view type, std::string_view device);

private:
    std::vector<MountedDrive> drives;
};

// Space of the file system that holds the path, in bytes; false when it cannot be asked.
bool GetDiskSpace(const char* path, uint64_t& freeBytes, uint64_t& totalBytes);

}  // namespace platform
