#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// One entry of a remote directory listing. Times are seconds since 1970; -1 when the listing
// gave none that can be represented.
struct FtpDirEntry {
    static constexpr int32_t kFile = 0;
    static constexpr int32_t kDirectory = 1;

    // Whether the listing tells that the entry is a symbolic link: the Unix form does (a link
    // counts as a file, whatever it leads to), the DOS form does not.
    enum class Link { Unknown, No, Yes };

    TextString name;
    double size = 0;
    int64_t created = -1;
    int64_t written = -1;
    int32_t kind = kFile;
    Link link = Link::Unknown;
};
