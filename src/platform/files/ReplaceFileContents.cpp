/*
 * Writes the contents to the path a FileReplacement hands out, and commits only once both the
 * write and the close have succeeded.
 */
#include "platform/files/ReplaceFileContents.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/FileReplacement.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/WriteAll.h"

namespace platform {

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
    FileReplacement replacement(path);
    if (!replacement.Begin()) {
        return false;
    }
    const int fd = OpenNamedFile(replacement.GetWritePath().c_str(), O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, contents);
    // The descriptor is closed even after a failed write, and a failed close also prevents the
    // commit.
    const bool closed = ::close(fd) == 0;
    return written && closed && replacement.Commit();
}

}  // namespace platform
