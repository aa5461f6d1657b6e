#pragma once

#include <string_view>

#include "foundation/TextString.h"

// Reads the values that FTP replies carry in their text.
class FtpReplyText {
public:
    // The port of a "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)" reply; false when the
    // reply holds no six numbers of 0 to 255.
    static bool ReadPassivePort(std::string_view line, unsigned& port);
    // The directory of a `257 "/a ""b"""` reply (a doubled quote stands for one); false
    // without a quoted text.
    static bool ReadQuotedDirectory(std::string_view line, TextString& directory);
};
