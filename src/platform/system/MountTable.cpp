/*
 * Sorts mounted file systems into drive kinds and reads the free and total space of a path. The
 * constructor reads the mount table once, drops pseudo file systems, decodes the escaped fields
 * and stores one entry for each mount point; KindOf then searches that list, so later mounts need
 * a new MountTable. The kind follows from the file system type, and only a type found in none of
 * the lists leads to a look at the device's removable flag.
 */
#include "platform/system/MountTable.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr std::array kPseudoFileSystems = {
    "autofs", "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs",
    "devpts", "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",
    "proc",   "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs",
};
constexpr std::array kRemoteFileSystems = {
    "9p", "afs", "ceph", "cifs", "fuse.sshfs", "glusterfs", "ncpfs", "nfs", "nfs4", "smb3", "smbfs",
};
constexpr std::array kCdRomFileSystems = {"iso9660", "udf"};
constexpr std::array kRamFileSystems = {"ramfs", "tmpfs"};

template <size_t N>
bool Contains(const std::array<const char*, N>& names, std::string_view name) {
    // Each element is compared as a string_view, so the text counts and not the pointer.
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The mount table writes blanks, tabs, new lines and backslashes in octal ("\040").
std::string DecodeField(const std::string& field) {
    std::string decoded;
    decoded.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within a byte: "\377" is 3 * 64 + 7 * 8 + 7 =
        // 255, and "\040" is 32, a blank. A backslash without three such digits is copied as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            decoded.push_back(static_cast<char>((field[i + 1] - '0') * 64 +
                                                (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            decoded.push_back(field[i]);
        }
    }
    return decoded;
}

// "/dev/sdb1" is on the block device "sdb", whose removable flag the kernel shows.
bool IsRemovableDevice(std::string_view device) {
    constexpr std::string_view kDevices = "/dev/";
    if (device.substr(0, kDevices.size()) != kDevices) {
        return false;
    }
    std::string name(device.substr(kDevices.size()));
    // The name must be a single entry of /sys/block, so a device in a subdirectory of /dev counts
    // as not removable.
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find("..") != std::string::npos) {
        return false;
    }
    while (!name.empty() && name.back() >= '0' && name.back() <= '9') {
        name.pop_back();
    }
    std::ifstream flag("/sys/block/" + name + "/removable");
    char value = '0';
    // When the flag file is missing or empty, get fails and the device counts as not removable.
    return flag.get(value) && value == '1';
}

std::string MountPointOf(std::string_view path) {
    std::string point(path);
    std::replace(point.begin(), point.end(), '\\', '/');
    // The length test keeps "/" itself, while "/mnt/x//" becomes "/mnt/x".
    while (point.size() > 1 && point.back() == '/') {
        point.pop_back();
    }
    return point;
}

}  // namespace

MountTable::MountTable(const char* path) {
    std::ifstream table(path);
    std::string line;
    // The limit counts the drives kept, not the lines read.
    while (drives.size() < kMaxEntries && std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string point;
        std::string type;
        if (!(fields >> device >> point >> type) || Contains(kPseudoFileSystems, type)) {
            continue;
        }
        // Decoded only after the line was split, because a decoded blank would break the field in
        // two.
        point = DecodeField(point);
        const DriveKind kind = KindOfFileSystem(type, DecodeField(device));
        auto known = std::find_if(drives.begin(), drives.end(),
                                  [&](const MountedDrive& drive) { return drive.root == point; });
        // A later mount hides the earlier one at the same point, so its kind replaces the old one.
        if (known != drives.end()) {
            known->kind = kind;
        } else {
            drives.push_back({point, kind});
        }
    }
}

DriveKind MountTable::KindOf(std::string_view path) const {
    const std::string point = MountPointOf(path);
    for (const MountedDrive& drive : drives) {
        if (drive.root == point) {
            return drive.kind;
        }
    }
    return DriveKind::kNoRootDirectory;
}

DriveKind MountTable::KindOfFileSystem(std::string_view type, std::string_view device) {
    // The prefix test also takes types such as "nfs." with a suffix, which the list does not name.
    if (Contains(kRemoteFileSystems, type) || type.substr(0, 4) == "nfs.") {
        return DriveKind::kRemote;
    }
    if (Contains(kCdRomFileSystems, type)) {
        return DriveKind::kCdRom;
    }
    if (Contains(kRamFileSystems, type)) {
        return DriveKind::kRamDisk;
    }
    // The constructor has already dropped these types, so this answers direct callers.
    if (Contains(kPseudoFileSystems, type)) {
        return DriveKind::kUnknown;
    }
    return IsRemovableDevice(device) ? DriveKind::kRemovable : DriveKind::kFixed;
}

bool GetDiskSpace(const char* path, uint64_t& freeBytes, uint64_t& totalBytes) {
    struct statvfs space {};
    if (statvfs(path, &space) != 0) {
        freeBytes = 0;
        totalBytes = 0;
        return false;
    }
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. The cast comes
    // before the multiplication so that the product is formed in 64 bits.
    freeBytes = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
    totalBytes = static_cast<uint64_t>(space.f_blocks) * space.f_frsize;
    return true;
}

}  // namespace platform
