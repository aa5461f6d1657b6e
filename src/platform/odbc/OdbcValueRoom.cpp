/*
 * Works out buffer sizes for values that arrive as text or bytes, and finds UTF-8 character
 * boundaries. OdbcValueRoom sizes by SQL type and cuts the result to the caller's maximum. The two
 * length functions share SequenceLength, one looking at the end of a text and the other at its
 * start.
 */
#include "platform/odbc/OdbcValueRoom.h"

#include <sqlext.h>

#include <algorithm>

namespace platform {

namespace {

constexpr int64_t kBytesPerCharacter = 4;

int64_t NumberTextLength(int64_t precision, int64_t scale) {
    const int64_t decimals = std::max<int64_t>(scale, 0);
    const int64_t integerDigits = std::max<int64_t>(precision - decimals, 1);
    // Sign, integer digits, point and decimals: precision 5 with scale 2 gives 1 + 3 + 1 + 2 = 7,
    // as in "-123.45".
    return 1 + integerDigits + 1 + decimals;
}

// The bytes a UTF-8 character takes, told by its first byte; 1 for a byte that starts none.
size_t SequenceLength(unsigned char first) {
    if (first >= 0xF0 && first <= 0xF7) {
        return 4;
    }
    if (first >= 0xE0) {
        return first <= 0xEF ? 3 : 1;
    }
    return first >= 0xC0 ? 2 : 1;
}

}  // namespace

bool IsOdbcTextType(int sqlType) {
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return true;
        default:
            return false;
    }
}

int32_t OdbcValueRoom(int sqlType, int64_t precision, int64_t scale, int32_t maximum) {
    precision = std::max<int64_t>(precision, 0);
    int64_t room = 0;
    if (IsOdbcTextType(sqlType)) {
        // The precision is limited before the multiplication, so a huge described precision cannot
        // overflow.
        room = std::min<int64_t>(precision, maximum) * kBytesPerCharacter;
    } else {
        switch (sqlType) {
            case SQL_NUMERIC:
            case SQL_DECIMAL:
                room = NumberTextLength(std::min<int64_t>(precision, maximum), scale);
                break;
            case SQL_BIGINT:
                room = kOdbcIntegerTextRoom;
                break;
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                room = maximum;
                break;
            default:
                return 0;
        }
    }
    // std::clamp needs an upper bound not below the lower one, hence the zero for a negative
    // maximum.
    return static_cast<int32_t>(std::clamp<int64_t>(room, 0, std::max(maximum, 0)));
}

size_t WholeCharactersLength(std::string_view text) {
    constexpr size_t kLongestSequence = 4;
    // Steps back over at most three bytes to find a first byte, since a cut character lacks at
    // least one of its four. For a text ending in E2 82, E2 is found at back 2 but needs 3 bytes,
    // so both are dropped.
    for (size_t back = 1; back < kLongestSequence && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) != 0x80) {
            return SequenceLength(byte) > back ? text.size() - back : text.size();
        }
    }
    return text.size();
}

size_t CharacterLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const size_t length = SequenceLength(static_cast<unsigned char>(text[0]));
    // A sequence that the text's end cuts short, or that another byte interrupts as in E2 41,
    // counts as a single byte.
    if (length > text.size()) {
        return 1;
    }
    for (size_t at = 1; at < length; ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

}  // namespace platform
