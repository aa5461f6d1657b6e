#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The folder for temporary files: $TMPDIR when set and not empty, else /tmp.
std::string TemporaryFolder();

// The bytes this user may still write on the temporary folder's file system; 0 when it cannot be
// asked.
std::uint64_t TemporaryFolderFreeSpace();

// A file of bytes in the temporary folder that has no name: no other process can open it, and it
// is gone once it is closed or the process ends, however it ends (a kill included). Made with
// O_TMPFILE; where the file system cannot, a file of a random name, readable by this user only,
// is removed the moment it is made.
class AnonymousTemporaryFile {
public:
    AnonymousTemporaryFile() = default;
    ~AnonymousTemporaryFile();
    AnonymousTemporaryFile(const AnonymousTemporaryFile&) = delete;
    AnonymousTemporaryFile& operator=(const AnonymousTemporaryFile&) = delete;

    // False with errno set when it cannot be made.
    bool Open();
    bool IsOpen() const { return descriptor >= 0; }
    // Every byte, at the offset; false with errno set.
    bool WriteAt(std::uint64_t offset, const char* bytes, std::size_t size);
    // Up to size bytes from the offset: the count read (0 at the end), or -1 with errno set.
    ssize_t ReadAt(std::uint64_t offset, char* bytes, std::size_t size);
    // The bytes before the offset are not needed any more: the file system may free their room
    // (where it can punch holes; the file keeps its size).
    void Discard(std::uint64_t before);
    void Close();

private:
    int descriptor = -1;
    // The room before this offset has been given back already.
    std::uint64_t discarded = 0;
};

}  // namespace platform
