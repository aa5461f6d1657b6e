#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TextString.h"

// A source's message catalog: a text file read as data, one message per line written as the
// message ID (decimal or 0x hexadecimal), blanks, and the message template. Empty lines and
// lines starting with ';' or '#' are comments. The templates take the inserts %1 to %99 (the
// record's strings; a string the record lacks inserts nothing), %% for a percent sign, %n for
// a line break, %t for a tab and %r for a carriage return.
class EventMessageCatalog {
public:
    static constexpr size_t kMaxFileBytes = 1024 * 1024;

    // The template of the message ID; false when the file cannot be read or lacks it.
    static bool FindTemplate(const std::string& file, uint32_t messageId, std::string& text);
    static TextString Format(const std::string& messageTemplate,
                             const std::vector<TextString>& strings);
};
