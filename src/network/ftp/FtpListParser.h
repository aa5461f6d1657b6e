#pragma once

#include <cstdint>
#include <string_view>

#include "network/ftp/FtpDirEntry.h"

// Reads one line of an FTP server's LIST reply, in the Unix form
//   drwxr-xr-x   2 owner group     4096 Mar  4 05:06 name
//   -rw-r--r--   1 owner group     1234 Mar  4  2001 name
// or the DOS form
//   03-04-01  05:06AM       <DIR>          name
//   03-04-2001  05:06PM             1234 name
// The listed time counts as local wall-clock time. A Unix time without a year lies in the
// year before now when it would otherwise be more than a day ahead of now.
class FtpListParser {
public:
    // False for a line in neither form ("total 8", an empty line); the entry is then
    // undefined.
    static bool Parse(std::string_view line, int64_t now, FtpDirEntry& entry);
};
