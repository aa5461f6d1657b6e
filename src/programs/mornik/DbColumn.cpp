/*
 * Holds one value of a result column or parameter as raw bytes in a block, with an ODBC indicator
 * that gives its length or marks it NULL. The C type in the description decides how the bytes are
 * read: Stored and Store copy fixed-size values, StoredText views character and binary ones. Dates
 * and floating-point numbers may also be held as text, which HeldKind detects before the C type is
 * looked at. The To methods convert the value outward and return false when there is no such
 * value. SetFromText goes the other way and makes the value NULL when the text does not fit the
 * type.
 */
#include "programs/mornik/DbColumn.h"

#include <sqlext.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/odbc/OdbcHeldText.h"
#include "platform/odbc/OdbcTimestampFraction.h"
#include "platform/odbc/OdbcValueRoom.h"
#include "platform/text/DecimalReading.h"
#include "platform/text/DecimalText.h"
#include "programs/mornik/ColumnConversions.h"

namespace mornik {

namespace {

// The least block a result column gets, whatever its type.
constexpr size_t kLeastResultBlock = 4;
// The number types and bits, which a result column takes as text: a cut one would read as
// another number.
bool IsNumber(int16_t sqlType) {
    switch (sqlType) {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_BIGINT:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIT:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return true;
        default:
            return false;
    }
}

// The bytes a value of the C type takes; 0 for the types whose size the column gives.
size_t FixedSize(int32_t cType) {
    switch (cType) {
        case SQL_C_LONG:
        case SQL_C_FLOAT:
            return 4;
        case SQL_C_SHORT:
            return 2;
        case SQL_C_DOUBLE:
            return 8;
        case SQL_C_BIT:
        case SQL_C_TINYINT:
            return 1;
        // Three 16-bit fields.
        case SQL_C_DATE:
        case SQL_C_TIME:
            return 6;
        // Six 16-bit fields, 12 bytes, and a 32-bit fraction.
        case SQL_C_TIMESTAMP:
            return 16;
        default:
            return 0;
    }
}

// A double as a 32-bit integer, cut toward zero as a conversion of numbers does; false for
// one beyond 32 bits and for NaN, which no integer holds.
bool FitsLong(double value, int32_t& number) {
    // Both bounds are exclusive and lie one beyond the 32-bit range, so that 2147483647.9 still
    // passes and is cut to 2147483647.
    constexpr double kBelowLowest = -2147483649.0;
    constexpr double kBeyondHighest = 2147483648.0;
    // The negated test also catches NaN, for which both comparisons are false. The cast below
    // would be undefined for a value outside the range.
    if (!(value > kBelowLowest && value < kBeyondHighest)) {
        number = 0;
        return false;
    }
    number = static_cast<int32_t>(value);
    return true;
}

// The digits read as year, month, day: 2024-03-15 gives 20240000 + 300 + 15 = 20240315.
int32_t DateNumber(const SQL_DATE_STRUCT& date) {
    return date.year * 10000 + date.month * 100 + date.day;
}

// 13:05:09 gives 130509.
int32_t TimeNumber(const SQL_TIME_STRUCT& time) {
    return time.hour * 10000 + time.minute * 100 + time.second;
}

DbDate DateOf(const SQL_DATE_STRUCT& date) {
    return {date.year, static_cast<int16_t>(date.month), static_cast<int16_t>(date.day)};
}

DbTime TimeOf(const SQL_TIME_STRUCT& time) {
    return {static_cast<int16_t>(time.hour), static_cast<int16_t>(time.minute),
            static_cast<int16_t>(time.second)};
}

DbDate DateOf(const SQL_TIMESTAMP_STRUCT& stamp) {
    return {stamp.year, static_cast<int16_t>(stamp.month), static_cast<int16_t>(stamp.day)};
}

DbTime TimeOf(const SQL_TIMESTAMP_STRUCT& stamp) {
    return {static_cast<int16_t>(stamp.hour), static_cast<int16_t>(stamp.minute),
            static_cast<int16_t>(stamp.second)};
}

// The longest text printed here, a time stamp with its fields at their widest, stays under 64
// bytes; snprintf would cut a longer one.
std::string Printed(const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

DbColumn::DbColumn(const DbColumnInfo& description, Use use) : info(description) {
    // A negative size becomes 0, so the sums and casts below work on a length from 0 to
    // kMaxValueSize.
    info.bufferSize = std::clamp(info.bufferSize, 0, kMaxValueSize);
    info.precision = std::min<uint32_t>(info.precision, kMaxValueSize);
    // Character buffers get room for the driver's terminating NUL beyond the value's bytes.
    announcedLength = info.bufferSize + (info.cType == SQL_C_CHAR ? 1 : 0);
    // The block covers the C type's fixed size even when the description names a smaller buffer,
    // because Stored and Store copy whole values. A text column of 10 bytes gets 11, a SQL_C_LONG
    // with buffer size 0 gets 4.
    size_t blockSize = std::max(static_cast<size_t>(announcedLength), FixedSize(info.cType));
    if (use == Use::ResultColumn) {
        blockSize = std::max(blockSize, kLeastResultBlock);
    }
    block.assign(blockSize, '\0');
    // A new column is not NULL: it holds zero bytes over its full buffer size.
    indicator = info.bufferSize;
}

template <typename T>
T DbColumn::Stored() const {
    // The bytes are copied out because the block promises no alignment for T. T must be the type
    // that belongs to info.cType; the assertion checks the size alone, and not in builds with
    // NDEBUG.
    T value{};
    assert(block.size() >= sizeof value);
    std::memcpy(&value, block.data(), sizeof value);
    return value;
}

template <typename T>
void DbColumn::Store(const T& value) {
    assert(block.size() >= sizeof value);
    std::memcpy(block.data(), &value, sizeof value);
    // The length comes from the C type, not from T, so storing a T of another size would leave a
    // wrong indicator.
    indicator = static_cast<SQLLEN>(FixedSize(info.cType));
}

void DbColumn::ClearValue() {
    // The byte for the terminating NUL and the indicator stay as they are.
    std::fill_n(block.begin(), info.bufferSize, info.cType == SQL_C_CHAR ? ' ' : '\0');
}

bool DbColumn::LimitLength() {
    // After a cut fetch ODBC reports the full length or SQL_NO_TOTAL, which is negative and needs
    // its own test. NULL is negative as well and passes as not cut.
    if (indicator <= info.bufferSize && indicator != SQL_NO_TOTAL) {
        return false;
    }
    // This has to come before StoredText, which returns nothing for a negative indicator. With a
    // buffer of 10 and a reported length of 25 the indicator becomes 10, and for text then the
    // length that WholeCharactersLength finds in those 10 bytes.
    indicator = info.bufferSize;
    if (info.cType == SQL_C_CHAR) {
        indicator = static_cast<SQLLEN>(platform::WholeCharactersLength(StoredText()));
    }
    return true;
}

bool DbColumn::MustNotBeCut() const {
    // Character columns of other SQL types answer false, dates held as text among them.
    return info.cType == SQL_C_BINARY || (info.cType == SQL_C_CHAR && IsNumber(info.sqlType));
}

std::string_view DbColumn::StoredText() const {
    // NULL and SQL_NO_TOTAL are both negative and give an empty view. The view points into the
    // block, so it ends with the next change of the value.
    if (indicator <= 0) {
        return {};
    }
    const SQLLEN length = std::min<SQLLEN>(indicator, info.bufferSize);
    return {block.data(), static_cast<size_t>(length)};
}

platform::OdbcHeldKind DbColumn::HeldKind() const {
    // Any kind but None therefore implies SQL_C_CHAR, and callers must ask for the kind before
    // they treat the column as plain text.
    return info.cType == SQL_C_CHAR ? platform::OdbcHeldKindOf(info.sqlType)
                                    : platform::OdbcHeldKind::None;
}

bool DbColumn::ReadHeldDateTime(DbTimestamp& timestamp) const {
    platform::DateTimeParts parts;
    // On failure the caller's time stamp keeps its former contents.
    if (!platform::ReadOdbcDateTime(HeldKind(), StoredText(), parts)) {
        return false;
    }
    timestamp = {{static_cast<int16_t>(parts.year), static_cast<int16_t>(parts.month),
                  static_cast<int16_t>(parts.day)},
                 {static_cast<int16_t>(parts.hour), static_cast<int16_t>(parts.minute),
                  static_cast<int16_t>(parts.second)},
                 parts.nanoseconds};
    return true;
}

bool DbColumn::ToText(std::string& text) const {
    if (IsNull()) {
        text.clear();
        return false;
    }
    // A value held as text that its type does not read stays the text it is.
    DbTimestamp stamp;
    double number = 0;
    switch (HeldKind()) {
        case platform::OdbcHeldKind::Date:
            if (ReadHeldDateTime(stamp)) {
                text = Printed("%04d-%02d-%02d", stamp.date.year, stamp.date.month, stamp.date.day);
                return true;
            }
            break;
        case platform::OdbcHeldKind::Timestamp:
            if (ReadHeldDateTime(stamp)) {
                // A dash joins date and time and the fraction has nine digits: half a second past
                // 13:05:09 is "2024-03-15-13:05:09.500000000". The C type SQL_C_TIMESTAMP below
                // uses the same form, so both ways of holding a time stamp read alike.
                text = Printed("%04d-%02d-%02d-%02d:%02d:%02d.%09ld", stamp.date.year,
                               stamp.date.month, stamp.date.day, stamp.time.hour, stamp.time.minute,
                               stamp.time.second, static_cast<long>(stamp.fraction));
                return true;
            }
            break;
        case platform::OdbcHeldKind::Floating:
            if (platform::ReadOdbcFloating(StoredText(), number)) {
                text = FormatDouble(number);
                return true;
            }
            break;
        default:
            break;
    }
    switch (info.cType) {
        case SQL_C_CHAR:
        case SQL_C_BINARY:
            text.assign(StoredText());
            return true;
        case SQL_C_LONG:
            text = Printed("%ld", static_cast<long>(Stored<SQLINTEGER>()));
            return true;
        case SQL_C_SHORT:
            text = Printed("%d", Stored<SQLSMALLINT>());
            return true;
        case SQL_C_BIT:
        case SQL_C_TINYINT:
            // Read as unsigned, so the text runs from 0 to 255.
            text = Printed("%d", Stored<unsigned char>());
            return true;
        case SQL_C_FLOAT:
            // StoredNumber sends a float through the same call, which keeps text and number in
            // agreement.
            text = FormatDouble(platform::DecimalValueOf(Stored<float>()));
            return true;
        case SQL_C_DOUBLE:
            text = FormatDouble(Stored<double>());
            return true;
        case SQL_C_DATE: {
            const auto date = Stored<SQL_DATE_STRUCT>();
            text = Printed("%04d-%02d-%02d", date.year, date.month, date.day);
            return true;
        }
        case SQL_C_TIME: {
            const auto time = Stored<SQL_TIME_STRUCT>();
            text = Printed("%02d:%02d:%02d", time.hour, time.minute, time.second);
            return true;
        }
        case SQL_C_TIMESTAMP: {
            const auto stamp = Stored<SQL_TIMESTAMP_STRUCT>();
            text =
                Printed("%04d-%02d-%02d-%02d:%02d:%02d.%09ld", stamp.year, stamp.month, stamp.day,
                        stamp.hour, stamp.minute, stamp.second, static_cast<long>(stamp.fraction));
            return true;
        }
        default:
            return true;
    }
}

// Numbers for the fixed-size types, with dates and times as their digits. Time stamps, text and
// binary values have none here; callers deal with text before they ask. A double holds each 32-bit
// integer exactly, so nothing is lost on the way to ToLong.
std::optional<double> DbColumn::StoredNumber() const {
    switch (info.cType) {
        case SQL_C_LONG:
            return Stored<SQLINTEGER>();
        case SQL_C_SHORT:
            return Stored<SQLSMALLINT>();
        case SQL_C_BIT:
        case SQL_C_TINYINT:
            return Stored<unsigned char>();
        case SQL_C_FLOAT:
            return platform::DecimalValueOf(Stored<float>());
        case SQL_C_DOUBLE:
            return Stored<double>();
        case SQL_C_DATE:
            return DateNumber(Stored<SQL_DATE_STRUCT>());
        case SQL_C_TIME:
            return TimeNumber(Stored<SQL_TIME_STRUCT>());
        default:
            return std::nullopt;
    }
}

bool DbColumn::ToLong(int32_t& value) const {
    value = 0;
    if (IsNull()) {
        return false;
    }
    // Floating-point text is also SQL_C_CHAR, so it is handled first and cut toward zero: 2.9
    // gives 2. Below, other text must be an integer within 32 bits.
    if (HeldKind() == platform::OdbcHeldKind::Floating) {
        double number = 0;
        return platform::ReadOdbcFloating(StoredText(), number) && FitsLong(number, value);
    }
    if (info.cType == SQL_C_CHAR) {
        int64_t number = 0;
        const bool read =
            platform::ReadIntegerText(StoredText(), std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max(), number);
        value = static_cast<int32_t>(number);
        return read;
    }
    const std::optional<double> number = StoredNumber();
    return number.has_value() && FitsLong(*number, value);
}

bool DbColumn::ToShort(int16_t& value) const {
    // The whole number when 16 bits hold it; dates and times have none.
    int32_t number = 0;
    // Without the two type tests the time 00:01:05 would pass as 105. A value such as 40000 fits
    // ToLong but not 16 bits, and gives false and 0.
    const bool read = info.cType != SQL_C_DATE && info.cType != SQL_C_TIME && ToLong(number) &&
                      number >= std::numeric_limits<int16_t>::min() &&
                      number <= std::numeric_limits<int16_t>::max();
    value = read ? static_cast<int16_t>(number) : 0;
    return read;
}

bool DbColumn::ToDouble(double& value) const {
    value = 0;
    if (IsNull()) {
        return false;
    }
    if (HeldKind() == platform::OdbcHeldKind::Floating) {
        return platform::ReadOdbcFloating(StoredText(), value);
    }
    if (info.cType == SQL_C_CHAR) {
        return platform::ReadNumberText(StoredText(), value);
    }
    const std::optional<double> number = StoredNumber();
    // A date counts as its digits here too; a time stamp or a binary value gives 0 and false.
    value = number.value_or(0);
    return number.has_value();
}

bool DbColumn::ToDate(DbDate& date) const {
    if (IsNull() || info.cType == SQL_C_TIME) {
        date = {};
        return false;
    }
    if (info.cType == SQL_C_DATE) {
        date = DateOf(Stored<SQL_DATE_STRUCT>());
        return true;
    }
    if (info.cType == SQL_C_TIMESTAMP) {
        // The time of day is dropped.
        date = DateOf(Stored<SQL_TIMESTAMP_STRUCT>());
        return true;
    }
    return false;
}

bool DbColumn::ToTime(DbTime& time) const {
    // Cleared first, so each false return leaves an empty time.
    time = {};
    if (IsNull()) {
        return false;
    }
    if (info.cType == SQL_C_TIME) {
        time = TimeOf(Stored<SQL_TIME_STRUCT>());
        return true;
    }
    if (info.cType == SQL_C_TIMESTAMP) {
        time = TimeOf(Stored<SQL_TIMESTAMP_STRUCT>());
        return true;
    }
    return false;
}

bool DbColumn::ToTimestamp(DbTimestamp& timestamp) const {
    // The part a column lacks keeps this initial value: a date leaves the time as set here, and a
    // time leaves the date.
    timestamp = {};
    if (IsNull()) {
        return false;
    }
    switch (info.cType) {
        case SQL_C_CHAR:
            return ReadHeldDateTime(timestamp);
        case SQL_C_DATE:
            timestamp.date = DateOf(Stored<SQL_DATE_STRUCT>());
            return true;
        case SQL_C_TIME:
            timestamp.time = TimeOf(Stored<SQL_TIME_STRUCT>());
            return true;
        case SQL_C_TIMESTAMP: {
            const auto stamp = Stored<SQL_TIMESTAMP_STRUCT>();
            timestamp = {DateOf(stamp), TimeOf(stamp), stamp.fraction};
            return true;
        }
        default:
            return false;
    }
}

// Returns false so that a setter can end with it in one statement. The former value is not kept:
// after a refused text the column is NULL.
bool DbColumn::Refuse() {
    SetNull();
    return false;
}

// The text as it is; one longer than the buffer is refused rather than stored cut.
bool DbColumn::SetTextValue(std::string_view text) {
    const size_t room = static_cast<size_t>(std::min(info.bufferSize, kMaxValueSize));
    if (text.size() > room) {
        return Refuse();
    }
    std::copy(text.begin(), text.end(), block.begin());
    // Text is padded with blanks up to the buffer size while the indicator counts the given bytes:
    // "AB" in a buffer of 5 is stored as "AB   " with length 2. Binary values are not padded, and
    // bytes left from an earlier value lie beyond the indicator.
    if (info.cType == SQL_C_CHAR) {
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(text.size()),
                  block.begin() + info.bufferSize, ' ');
    }
    indicator = static_cast<SQLLEN>(text.size());
    return true;
}

// The number of the text, zero-padded to the precision with the scale's decimals. A number
// that does not fit the buffer, or has more significant digits than the precision or decimals
// beyond the scale, is refused: it would store another value.
bool DbColumn::SetNumericText(std::string_view text) {
    double number = 0;
    const bool read = platform::ReadNumberText(text, number);
    const int width = static_cast<int>(info.precision);
    const int decimals = std::clamp<int>(info.scale, 0, kMaxValueSize);
    // A first pass that writes nothing and measures the length without the NUL. With precision 7
    // and scale 2, "12.5" becomes "0012.50", 7 bytes.
    const int length = std::snprintf(nullptr, 0, "%0*.*f", width, decimals, number);
    if (!read || length < 0 || length > info.bufferSize ||
        SignificantDigits(text) > static_cast<int64_t>(info.precision)) {
        return Refuse();
    }
    // snprintf needs room for its NUL, which is taken off again before the text is stored.
    std::string written(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(written.data(), written.size(), "%0*.*f", width, decimals, number);
    written.pop_back();
    double writtenNumber = 0;
    // Reading the result back finds decimals that the scale dropped: "1.005" with scale 2 is
    // written as "1.00", which is another number.
    if (!platform::ReadNumberText(written, writtenNumber) || writtenNumber != number) {
        return Refuse();
    }
    return SetTextValue(written);
}

// The integer the whole text writes, refused (the parameter NULL) for any other text and when
// the type cannot hold it: a number changed to fit would store another value.
template <typename T>
bool DbColumn::SetInteger(std::string_view text) {
    int64_t number = 0;
    // The limits of T do the range check, so the cast below loses nothing: "40000" is refused for
    // a SMALLINT, and "-1" and "300" for an unsigned byte.
    if (!platform::ReadIntegerText(text, std::numeric_limits<T>::min(),
                                   std::numeric_limits<T>::max(), number)) {
        return Refuse();
    }
    Store<T>(static_cast<T>(number));
    return true;
}

// The number the whole text writes, refused (the parameter NULL) for any other text and beyond
// the type's range.
template <typename T>
bool DbColumn::SetFloatingPoint(std::string_view text) {
    double number = 0;
    if (!platform::ReadNumberText(text, number) ||
        std::fabs(number) > std::numeric_limits<T>::max()) {
        return Refuse();
    }
    Store<T>(static_cast<T>(number));
    return true;
}

bool DbColumn::SetFromText(std::string_view text) {
    switch (info.cType) {
        case SQL_C_CHAR:
        case SQL_C_BINARY:
            // A DECIMAL of 15 or more digits is stored as written and does not pass through a
            // double, which keeps 15 significant decimal digits for certain. NUMERIC is formatted
            // at any precision.
            if (info.sqlType == SQL_NUMERIC ||
                (info.sqlType == SQL_DECIMAL && info.precision < 15)) {
                return SetNumericText(text);
            }
            return SetTextValue(text);
        case SQL_C_LONG:
            return SetInteger<SQLINTEGER>(text);
        case SQL_C_SHORT:
            return SetInteger<SQLSMALLINT>(text);
        case SQL_C_FLOAT:
            return SetFloatingPoint<float>(text);
        case SQL_C_DOUBLE:
            return SetFloatingPoint<double>(text);
        case SQL_C_BIT:
        case SQL_C_TINYINT:
            return SetInteger<unsigned char>(text);
        case SQL_C_DATE: {
            DbDate date;
            if (!ReadDateText(text, date)) {
                return Refuse();
            }
            // The casts to unsigned fields lose nothing, since the reader has turned away signs
            // and dates outside the calendar.
            Store(SQL_DATE_STRUCT{date.year, static_cast<SQLUSMALLINT>(date.month),
                                  static_cast<SQLUSMALLINT>(date.day)});
            return true;
        }
        case SQL_C_TIME: {
            DbTime time;
            if (!ReadTimeText(text, time)) {
                return Refuse();
            }
            Store(SQL_TIME_STRUCT{static_cast<SQLUSMALLINT>(time.hour),
                                  static_cast<SQLUSMALLINT>(time.minute),
                                  static_cast<SQLUSMALLINT>(time.second)});
            return true;
        }
        case SQL_C_TIMESTAMP: {
            DbTimestamp stamp;
            if (!ReadTimestampText(text, stamp)) {
                return Refuse();
            }
            const DbDate& date = stamp.date;
            const DbTime& time = stamp.time;
            Store(SQL_TIMESTAMP_STRUCT{date.year, static_cast<SQLUSMALLINT>(date.month),
                                       static_cast<SQLUSMALLINT>(date.day),
                                       static_cast<SQLUSMALLINT>(time.hour),
                                       static_cast<SQLUSMALLINT>(time.minute),
                                       static_cast<SQLUSMALLINT>(time.second), stamp.fraction});
            return true;
        }
        default:
            return Refuse();
    }
}

// Turns a time stamp column into a character column of exactly its text's length. The column must
// hold a non-NULL SQL_C_TIMESTAMP value, as the bytes are read in that layout and the indicator is
// overwritten.
void DbColumn::WriteTimestampAsText(int16_t textType) {
    const auto stamp = Stored<SQL_TIMESTAMP_STRUCT>();
    const std::string text = platform::OdbcTimestampText(
        stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second, stamp.fraction);
    info.cType = SQL_C_CHAR;
    info.sqlType = textType;
    info.precision = static_cast<uint32_t>(text.size());
    info.scale = 0;
    info.bufferSize = static_cast<int32_t>(text.size());
    // Counts the NUL appended below, as the constructor does for character buffers.
    announcedLength = info.bufferSize + 1;
    // The block may move here, so an address of it taken earlier must not be used afterwards.
    block.assign(text.begin(), text.end());
    block.push_back('\0');
    indicator = info.bufferSize;
}

void DbColumn::NormalizeDecimal() {
    // NULL and empty values are left alone. The length is capped at the buffer, as in StoredText,
    // and does not change, so the indicator stays right.
    if (info.bufferSize > 0 && indicator > 0) {
        NormalizeDecimalText(block.data(),
                             static_cast<size_t>(std::min<SQLLEN>(indicator, info.bufferSize)));
    }
}

// A missing column and a NULL value both give an empty text; a caller that must tell them apart
// has to ask the column itself.
std::string TextOf(const DbColumn* column) {
    std::string text;
    if (column != nullptr) {
        column->ToText(text);
    }
    return text;
}

}  // namespace mornik
