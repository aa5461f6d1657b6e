#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// File-system facilities that the system's file layer needs beyond POSIX: the stand-ins for
// share modes and for the file attributes that POSIX has no bits for.
namespace platform {

// Takes an advisory whole-file lock on an open file without waiting: shared for a reader that
// keeps writers out, exclusive for a writer that keeps every other locking opener out. False
// with errno EWOULDBLOCK when another open file holds a conflicting lock. Only this system's own
// processes honour these locks.
bool TryLockFile(int fd, bool exclusive);

// The attribute bits kept for a file beyond what its mode and name say (archive, system,
// temporary, ...), stored in a user extended attribute. A file without the attribute, or on a
// file system without extended attributes, has none. False (errno set) when the file cannot be
// asked.
bool GetAttributeBits(const char* path, uint32_t& bits);

// What the file system itself tells of a file where the attribute bits name a fact of its
// storage: sparse (a regular file with a hole before its end), compressed and encrypted (as the
// file system reports them). All false for a file that cannot be asked.
struct StorageFacts {
    bool sparse = false;
    bool compressed = false;
    bool encrypted = false;
};
StorageFacts GetStorageFacts(const char* path);

// Stores the bits; 0 removes the attribute. False (errno set) on failure, also when the file
// system keeps no extended attributes and bits is not 0.
bool SetAttributeBits(const char* path, uint32_t bits);

// Renames without ever replacing an existing target: fails with EEXIST instead. 0 on success,
// -1 with errno set on failure, as rename does.
int RenameWithoutReplacing(const char* from, const char* to);

// The absolute path of the file an open descriptor refers to; false when it cannot be learnt.
bool GetDescriptorPath(int fd, std::string& path);

// Removes the file in which a log or trace is to start anew, when it is a regular file: a
// directory, a symbolic link, a device, a pipe or a socket of that name is left as it is. The
// empty text when the file was removed or was not there; else why it is still there, naming it
// ("/tmp/x is a directory", "/tmp/x is a symbolic link", "/tmp/x is a device", "/tmp/x is a
// FIFO", "/tmp/x is a socket", or "/tmp/x cannot be removed: " and the system's text).
std::string RemoveRegularFile(const std::string& path);

// True when a name that a store makes a file of stays a name inside the store's directory: not
// empty, not "." or "..", and without a separator ('/' or '\') or a NUL byte.
bool IsPlainFileName(std::string_view name);

}  // namespace platform
