/*
 * Maps SQL type codes to the kinds of value that are read from text, and reads such text as a
 * date, a time or a double. OdbcHeldKindOf yields the kind that ReadOdbcDateTime takes; floating
 * text has its own reader. Both readers answer false for text that does not fit, and reset or
 * overwrite their output first.
 */
#include "platform/odbc/OdbcHeldText.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>

#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

bool IsMidnight(const DateTimeParts& parts) {
    return parts.hour == 0 && parts.minute == 0 && parts.second == 0 && parts.nanoseconds == 0;
}

// The text is the word in small letters, its letters in any case.
bool IsWord(std::string_view text, std::string_view word) {
    // This form of std::equal also compares the lengths, so "in" or "info" does not match "inf".
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char c, char small) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == small;
    });
}

}  // namespace

OdbcHeldKind OdbcHeldKindOf(int sqlType) {
    switch (sqlType) {
        // ODBC 2 and ODBC 3 have separate codes for dates and times, and both are accepted.
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return OdbcHeldKind::Date;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return OdbcHeldKind::Time;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return OdbcHeldKind::Timestamp;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return OdbcHeldKind::Floating;
        default:
            return OdbcHeldKind::None;
    }
}

bool ReadOdbcDateTime(OdbcHeldKind kind, std::string_view text, DateTimeParts& parts) {
    parts = {};
    switch (kind) {
        case OdbcHeldKind::Date:
            // Midnight loses nothing in a DATE; any other time of day makes the text unreadable as
            // one.
            return ReadTimestampText(text, parts) && IsMidnight(parts);
        case OdbcHeldKind::Time:
            return ReadTimeText(text, true, parts);
        case OdbcHeldKind::Timestamp:
            return ReadTimestampText(text, parts);
        default:
            return false;
    }
}

bool ReadOdbcFloating(std::string_view text, double& value) {
    if (ReadNumberText(text, value)) {
        return true;
    }
    value = 0;
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    const auto last = text.find_last_not_of(" \t");
    // Blanks around the word are dropped, then one sign: " -Inf " becomes "-Inf", then "Inf" with
    // negative set. A lone "-" leaves an empty word, which matches nothing below.
    std::string_view word = text.substr(first, last - first + 1);
    const bool negative = word.front() == '-';
    if (negative || word.front() == '+') {
        word.remove_prefix(1);
    }
    if (IsWord(word, "inf") || IsWord(word, "infinity")) {
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return true;
    }
    // "+nan" is read like "nan", while "-nan" is refused.
    if (IsWord(word, "nan") && !negative) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

}  // namespace platform
