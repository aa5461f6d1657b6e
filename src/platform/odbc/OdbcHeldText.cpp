#include "platform/odbc/OdbcHeldText.h"

#include <sqlext.h>

#include <limits>
#include <string>

#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

bool IsMidnight(const DateTimeParts& parts) {
    return parts.hour == 0 && parts.minute == 0 && parts.second == 0 && parts.nanoseconds == 0;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

}  // namespace

OdbcHeldKind OdbcHeldKindOf(int sqlType) {
    switch (sqlType) {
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
    constexpr size_t kLongestWord = 9;  // "-infinity"
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos || last - first + 1 > kLongestWord) {
        return false;
    }
    std::string word = Lowered(text.substr(first, last - first + 1));
    const bool negative = word.front() == '-';
    if (negative || word.front() == '+') {
        word.erase(0, 1);
    }
    if (word == "inf" || word == "infinity") {
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return true;
    }
    if (word == "nan" && !negative) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

}  // namespace platform
