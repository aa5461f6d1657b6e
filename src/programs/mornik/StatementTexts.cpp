/*
 * Quotes names for use in SQL and saves statement text to a file, telling the user when the write
 * fails.
 */
#include "programs/mornik/StatementTexts.h"

#include "platform/files/ReplaceFileContents.h"
#include "programs/mornik/UserNotice.h"

namespace mornik {

std::string QuoteName(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        // An inner quote is written twice: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool SaveStatementText(const std::string& fileName, std::string_view text, UserNotice& notice) {
    if (platform::ReplaceFileContents(fileName, text)) {
        return true;
    }
    notice.Warn("Error writing to file", "IO Error");
    return false;
}

}  // namespace mornik
