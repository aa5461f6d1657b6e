/*
 * Holds one parameter or result value in a byte buffer the driver can be bound to, and converts it
 * to and from text, numbers, dates and times. The C type in info says how the bytes are laid out,
 * and length says how many count. Setters convert to that layout and refuse, through Fail, what it
 * cannot express; getters clear their output first and answer false for a null or unreadable
 * value. Columns held as text are read as their SQL type, by way of ValueCType and the Load
 * methods. Around each fetch, PrepareFetch clears the buffer before the driver writes and
 * ClampFetchedLength bounds the length it reports.
 */
#include "datastores/odbc/OdbcColumnValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "datastores/FormatDoubleText.h"
#include "datastores/hashfile/FieldText.h"
#include "datastores/odbc/OdbcEnvironment.h"
#include "foundation/DecimalNumber.h"
#include "platform/odbc/OdbcHeldText.h"
#include "platform/odbc/OdbcValueRoom.h"
#include "platform/text/DecimalReading.h"

namespace {

constexpr int kNumberTextSize = 1024;

// The fixed size of a typed C type; 0 for character and binary buffers.
int FixedSize(int cType) {
    switch (cType) {
        case kCLong:
        case kCFloat:
            return 4;
        case kCShort:
            return 2;
        case kCDouble:
            return 8;
        case kCDate:
        case kCTime:
            return 6;
        case kCTimestamp:
            return 16;
        case kCBit:
        case kCTinyint:
            return 1;
        default:
            return 0;
    }
}

int32_t MaximumLength() {
    return OdbcEnvironment::Instance().GetMaximumLength();
}

// A double cut toward zero into 32 bits, clamped where it does not fit.
int32_t Truncate(double value) {
    // Tested first because a NaN passes through clamp unchanged, and its conversion to an integer
    // is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // So -2.9 gives -2 and 3000000000 gives 2147483647.
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// Formats through a fixed buffer. snprintf returns the length the whole text would have, so the
// clamp limits it to the 95 characters present, and an error, which is negative, gives an empty
// text.
template <class... Arguments>
void Print(TextString& out, const char* format, Arguments... arguments) {
    char buffer[96];
    const int written = std::snprintf(buffer, sizeof buffer, format, arguments...);
    out.AssignBytes(buffer, std::clamp(written, 0, static_cast<int>(sizeof buffer) - 1));
}

// Takes a date written as the number yyyymmdd apart: 20240315 becomes year 2024, month 3, day 15.
// The parts are not checked against the calendar.
void SplitDate(long number, DateStruct& date) {
    date.year = static_cast<int16_t>(number / 10000);
    date.month = static_cast<uint16_t>((number / 100) % 100);
    date.day = static_cast<uint16_t>(number % 100);
}

// The same for hhmmss: 134509 becomes 13, 45 and 9, and 909, without its leading zeros, is
// 00:09:09.
void SplitTime(long number, TimeStruct& time) {
    time.hour = static_cast<uint16_t>(number / 10000);
    time.minute = static_cast<uint16_t>((number / 100) % 100);
    time.second = static_cast<uint16_t>(number % 100);
}

// The NUMERIC or DECIMAL value written zero-padded to the precision with scale decimals.
std::string PadNumeric(double value, int32_t precision, int scale) {
    // The width counts the sign and the decimal point too: 3.5 with precision 6 and scale 2 gives
    // "003.50", and -3.5 gives "-03.50". It is a minimum, so a larger value comes out longer, not
    // cut.
    const int width = std::clamp(precision, 0, 64);
    const int decimals = std::clamp(scale, 0, 30);
    // The first call writes nothing and returns the length needed, since a large double can have
    // hundreds of digits.
    const int needed = std::snprintf(nullptr, 0, "%0*.*f", width, decimals, value);
    // One more for the terminator that snprintf writes; the resize below takes it off again.
    std::string text(static_cast<size_t>(std::max(needed, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%0*.*f", width, decimals, value);
    text.resize(text.size() - 1);
    return text;
}

}  // namespace

OdbcColumnValue::OdbcColumnValue(const OdbcColumnInfo& description, int minimumSize)
    : info(description) {
    // Compared as unsigned so that one test catches both a length above the maximum and a negative
    // one: -1 becomes 4294967295 and is set to the maximum.
    const auto maximum = static_cast<uint32_t>(MaximumLength());
    if (static_cast<uint32_t>(info.bufferLength) > maximum) {
        info.bufferLength = static_cast<int32_t>(maximum);
    }
    if (static_cast<uint32_t>(info.precision) > maximum) {
        info.precision = static_cast<int32_t>(maximum);
    }
    // Every character buffer keeps room for the terminator the driver writes after the text.
    const int terminator = info.cType == kCChar ? 1 : 0;
    // The fixed size is included so that a typed value fits whatever buffer length the description
    // gives. StoreTyped and Load rely on this, as they check no bounds.
    const int size = std::max({info.bufferLength + terminator, minimumSize, FixedSize(info.cType)});
    data.assign(static_cast<size_t>(size), 0);
    length = info.bufferLength;
}

// The bytes a value may use. The terminator's byte and any extra room from the minimum size are
// not part of it.
int OdbcColumnValue::Capacity() const {
    return std::max(info.bufferLength, 0);
}

// Copies the value's bytes in, because the buffer is plain bytes and a typed pointer into it would
// break the aliasing rules. The type must be the one that the C type stands for, since the size is
// not checked against the buffer.
template <class T>
void OdbcColumnValue::StoreTyped(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(data.data(), &value, sizeof value);
    length = static_cast<int>(sizeof value);
}

// Refuses a number outside the range of T instead of wrapping it: 40000 does not fit a SMALLINT,
// and neither 256 nor -1 fits a TINYINT or BIT.
template <class T>
bool OdbcColumnValue::StoreWithin(int32_t value) {
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
        return Fail();
    }
    StoreTyped(static_cast<T>(value));
    return true;
}

// The counterpart of StoreTyped, with the same demand: T must match the C type, or other bytes are
// read as a value.
template <class T>
T OdbcColumnValue::Load() const {
    T value{};
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

// ---- Getters ----

int OdbcColumnValue::ValueCType() const {
    // Tells what the getters should treat the value as, which may differ from how the buffer holds
    // it: a DATE column held as text answers kCDate. An INTEGER held as text stays kCChar and is
    // parsed as a number where one is asked for.
    switch (info.HeldKind()) {
        case platform::OdbcHeldKind::Date:
            return kCDate;
        case platform::OdbcHeldKind::Time:
            return kCTime;
        case platform::OdbcHeldKind::Timestamp:
            return kCTimestamp;
        case platform::OdbcHeldKind::Floating:
            return kCDouble;
        default:
            return info.cType;
    }
}

// Brings the date and time layouts, and text, into one time stamp. The fields a value does not
// have stay zero, so a date becomes midnight and a time has date 0. The kind matters for text
// alone; a typed buffer already says what it holds.
bool OdbcColumnValue::LoadDateTime(TimestampStruct& out, platform::OdbcHeldKind as) const {
    out = {};
    switch (info.cType) {
        case kCChar: {
            platform::DateTimeParts parts;
            if (!platform::ReadOdbcDateTime(as, HeldText(), parts)) {
                return false;
            }
            out = TimestampOf(parts);
            return true;
        }
        case kCDate: {
            const auto date = Load<DateStruct>();
            out.year = date.year;
            out.month = date.month;
            out.day = date.day;
            return true;
        }
        case kCTime: {
            const auto time = Load<TimeStruct>();
            out.hour = time.hour;
            out.minute = time.minute;
            out.second = time.second;
            return true;
        }
        case kCTimestamp:
            out = Load<TimestampStruct>();
            return true;
        default:
            return false;
    }
}

// The same idea for numbers: text, float and double all come out as a double, and integer layouts
// are refused.
bool OdbcColumnValue::LoadFloating(double& out) const {
    out = 0;
    switch (info.cType) {
        case kCChar:
            return platform::ReadOdbcFloating(HeldText(), out);
        case kCFloat:
            out = Load<float>();
            return true;
        case kCDouble:
            out = Load<double>();
            return true;
        default:
            return false;
    }
}

// A view into the buffer, not a copy, so it holds good only until the next store or fetch. A
// length of zero or below, which includes the negative marks a driver may set, gives an empty
// view, and a length beyond the capacity is cut to it.
std::string_view OdbcColumnValue::HeldText() const {
    if (length <= 0) {
        return {};
    }
    return {reinterpret_cast<const char*>(data.data()),
            static_cast<size_t>(std::min<long>(length, Capacity()))};
}

bool OdbcColumnValue::GetText(TextString& out) const {
    out.Clear();
    if (IsNull()) {
        return false;
    }
    // A value held as text that its type does not read stays the text it is.
    TimestampStruct stamp;
    double number = 0;
    // Values held as text are first read as their type and written in one form, so they look the
    // same as those from a typed buffer. A held TIME has no case here and comes as the text it is.
    switch (info.HeldKind()) {
        case platform::OdbcHeldKind::Date:
            if (LoadDateTime(stamp, info.HeldKind())) {
                Print(out, "%04d-%02d-%02d", stamp.year, stamp.month, stamp.day);
                return true;
            }
            break;
        case platform::OdbcHeldKind::Timestamp:
            if (LoadDateTime(stamp, info.HeldKind())) {
                // Gives 2024-03-15-13:45:09.250000000 for a quarter second: a hyphen before the
                // hour and all nine digits of the nanoseconds.
                Print(out, "%04d-%02d-%02d-%02d:%02d:%02d.%09ld", stamp.year, stamp.month,
                      stamp.day, stamp.hour, stamp.minute, stamp.second,
                      static_cast<long>(stamp.fraction));
                return true;
            }
            break;
        case platform::OdbcHeldKind::Floating:
            if (LoadFloating(number)) {
                FormatDoubleText(number, out, kNumberTextSize, -1, true);
                return true;
            }
            // Unreadable text leaves the switch and is copied as it stands by the kCChar case
            // below.
            break;
        default:
            break;
    }
    switch (info.cType) {
        case kCChar:
        case kCBinary:
            // A value of length 0 answers true with an empty text, which sets it apart from a
            // null, where the answer is false.
            if (length > 0) {
                out.AssignBytes(data.data(), static_cast<int>(std::min<long>(length, Capacity())));
            }
            return true;
        case kCLong:
            Print(out, "%ld", static_cast<long>(Load<int32_t>()));
            return true;
        case kCShort:
            Print(out, "%d", Load<int16_t>());
            return true;
        case kCFloat:
            FormatDoubleText(Load<float>(), out, kNumberTextSize, -1, true);
            return true;
        case kCDouble:
            FormatDoubleText(Load<double>(), out, kNumberTextSize, -1, true);
            return true;
        case kCDate: {
            const auto date = Load<DateStruct>();
            Print(out, "%04d-%02d-%02d", date.year, date.month, date.day);
            return true;
        }
        case kCTime: {
            const auto time = Load<TimeStruct>();
            Print(out, "%02d:%02d:%02d", time.hour, time.minute, time.second);
            return true;
        }
        case kCTimestamp: {
            const auto stamp = Load<TimestampStruct>();
            Print(out, "%04d-%02d-%02d-%02d:%02d:%02d.%09ld", stamp.year, stamp.month, stamp.day,
                  stamp.hour, stamp.minute, stamp.second, static_cast<long>(stamp.fraction));
            return true;
        }
        case kCBit:
        case kCTinyint:
            Print(out, "%d", data[0]);
            return true;
        default:
            return false;
    }
}

bool OdbcColumnValue::GetLong(int32_t& out) const {
    out = 0;
    if (IsNull()) {
        return false;
    }
    // Goes by the value's type, not the buffer's, so a date held as text gives the same number as
    // one in a DateStruct. A time stamp has no case: its digits would not fit 32 bits.
    switch (ValueCType()) {
        case kCChar: {
            TextString text;
            GetText(text);
            // Any text answers true here, with the number DecimalNumber makes of it.
            // GetWholeNumber and GetDouble are the strict readings.
            out = DecimalNumber(text);
            return true;
        }
        case kCLong:
            out = Load<int32_t>();
            return true;
        case kCShort:
            out = Load<int16_t>();
            return true;
        case kCFloat:
        case kCDouble: {
            double number = 0;
            const bool read = LoadFloating(number);
            out = Truncate(number);
            return read;
        }
        case kCDate: {
            TimestampStruct stamp;
            const bool read = LoadDateTime(stamp, info.HeldKind());
            // 15 March 2024 becomes 20240315, the form SplitDate takes apart. A failed read leaves
            // zeros, so the number is 0.
            out = stamp.year * 10000 + stamp.month * 100 + stamp.day;
            return read;
        }
        case kCTime: {
            // A time as a number has no fraction of a second.
            TimestampStruct stamp;
            const bool read = LoadDateTime(stamp, info.HeldKind());
            out = stamp.hour * 10000 + stamp.minute * 100 + stamp.second;
            // At 13:45:09.5 the output is 134509 but the answer is false, so callers must look at
            // the answer and not just at the number.
            return read && stamp.fraction == 0;
        }
        case kCBit:
        case kCTinyint:
            out = data[0];
            return true;
        default:
            return false;
    }
}

bool OdbcColumnValue::GetDouble(double& out) const {
    out = 0;
    if (IsNull()) {
        return false;
    }
    switch (ValueCType()) {
        case kCChar:
            // A text that is not wholly a number, or one beyond a double, is none.
            return platform::ReadNumberText(HeldText(), out);
        case kCFloat:
        case kCDouble:
            return LoadFloating(out);
        // Integers, dates and times go through GetLong; a double holds each 32-bit number exactly.
        default: {
            int32_t value = 0;
            const bool converted = GetLong(value);
            out = value;
            return converted;
        }
    }
}

bool OdbcColumnValue::GetWholeNumber(int64_t& out) const {
    out = 0;
    if (IsNull()) {
        return false;
    }
    switch (ValueCType()) {
        // Read straight from the digits, not by way of a double, which would change
        // 9007199254740993 to 9007199254740992.
        case kCChar:
            return platform::ReadIntegerText(HeldText(), std::numeric_limits<int64_t>::min(),
                                             std::numeric_limits<int64_t>::max(), out);
        case kCFloat:
        case kCDouble: {
            constexpr double kTwoTo63 = 9223372036854775808.0;
            double number = 0;
            // A number with a fraction, such as 3.75, is refused, not cut. The bound is strict
            // because 2 to the power 63 is one more than the largest int64_t and its conversion
            // would be undefined; the test by magnitude also excludes its negative.
            if (!LoadFloating(number) || number != std::trunc(number) ||
                !(std::fabs(number) < kTwoTo63)) {
                return false;
            }
            out = static_cast<int64_t>(number);
            return true;
        }
        default: {
            int32_t number = 0;
            const bool read = GetLong(number);
            out = number;
            return read;
        }
    }
}

// A date keeps no time of day (a midnight fits) and a time no date: a time stamp that has one
// is refused, never cut to fit.
bool OdbcColumnValue::GetDate(DateStruct& out) const {
    out = {};
    if (IsNull()) {
        return false;
    }
    const int valueType = ValueCType();
    // This is a column of a text type, such as VARCHAR; the text of a DATE or TIMESTAMP column has
    // a held kind and goes through LoadDateTime below.
    if (valueType == kCChar) {
        return ParseDateText(HeldText(), out);
    }
    TimestampStruct stamp;
    // A time is excluded by its type, since 00:00:00 would otherwise pass the tests for midnight
    // with a zero date. Numeric buffers fail in LoadDateTime.
    if (valueType == kCTime || !LoadDateTime(stamp, info.HeldKind()) || stamp.hour != 0 ||
        stamp.minute != 0 || stamp.second != 0 || stamp.fraction != 0) {
        return false;
    }
    out = {stamp.year, stamp.month, stamp.day};
    return true;
}

bool OdbcColumnValue::GetTime(TimeStruct& out) const {
    out = {};
    if (IsNull()) {
        return false;
    }
    const int valueType = ValueCType();
    if (valueType == kCChar) {
        return ParseTimeText(HeldText(), out);
    }
    TimestampStruct stamp;
    // Unlike GetDate, this takes nothing but a time: a time stamp is refused even when its date is
    // zero.
    if (valueType != kCTime || !LoadDateTime(stamp, info.HeldKind())) {
        return false;
    }
    // Filled before the fraction is judged, so 13:45:09.5 leaves 13:45:09 in the output together
    // with the answer false.
    out = {stamp.hour, stamp.minute, stamp.second};
    // A time has no field for a fraction of a second that its text gives.
    return stamp.fraction == 0;
}

bool OdbcColumnValue::GetTimestamp(TimestampStruct& out) const {
    out = {};
    if (IsNull()) {
        return false;
    }
    if (ValueCType() == kCChar) {
        // A text column read as a date and time: one that is no timestamp is none.
        return ParseTimestampText(HeldText(), out);
    }
    // A DATE column's text may hold a time of day too, which a time stamp keeps.
    const platform::OdbcHeldKind held = info.HeldKind();
    // A kCDate buffer gives midnight of its day, and a time gives a time stamp with a zero date.
    return LoadDateTime(
        out, held == platform::OdbcHeldKind::Date ? platform::OdbcHeldKind::Timestamp : held);
}

// ---- Setters ----

bool OdbcColumnValue::SetText(const char* bytes, int count) {
    // A negative count is treated as an empty text; it would otherwise turn into a huge size.
    count = std::max(count, 0);
    const std::string_view text(bytes, static_cast<size_t>(count));
    switch (info.cType) {
        case kCChar:
        case kCBinary: {
            // Declared outside the condition because bytes may point into it until the copy below
            // is done.
            std::string padded;
            // A DECIMAL of 15 or more digits is copied as given, because a double is sure to keep
            // only 15 and padding would go through one.
            if (info.sqlType == kSqlNumeric ||
                (info.sqlType == kSqlDecimal && info.precision < 15)) {
                // A text that is not wholly a number, or one beyond a double, is refused, never
                // sent as the number it starts with, 0 or "inf".
                double number = 0;
                if (!platform::ReadNumberText(text, number)) {
                    return Fail();
                }
                // "3.5" for precision 5 and scale 2 is stored as "03.50".
                padded = PadNumeric(number, info.precision, info.scale);
                bytes = padded.data();
                count = static_cast<int>(padded.size());
            }
            // A longer text is cut to the capacity and the answer is still true, so a caller who
            // must know has to compare the lengths beforehand.
            const int stored = std::min({count, Capacity(), static_cast<int>(MaximumLength())});
            if (stored > 0) {
                std::memcpy(data.data(), bytes, static_cast<size_t>(stored));
            }
            length = stored;
            // Blanks replace what an earlier, longer value left behind. The length does not count
            // them: "abc" in a buffer of 5 is stored as "abc" and two blanks with length 3.
            if (info.cType == kCChar && Capacity() > stored) {
                std::memset(data.data() + stored, ' ', static_cast<size_t>(Capacity() - stored));
            }
            return true;
        }
        case kCLong:
        case kCShort:
        case kCBit:
        case kCTinyint: {
            // Only a text that is one whole number is taken: never the number it starts with,
            // and never a number changed to fit.
            int64_t number = 0;
            if (!platform::ReadIntegerText(text, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max(), number)) {
                return Fail();
            }
            // The narrower range is checked there: "70000" passes the test above but is refused
            // for a SMALLINT.
            return SetLong(static_cast<int32_t>(number));
        }
        case kCFloat:
        case kCDouble: {
            double number = 0;
            if (!platform::ReadNumberText(text, number)) {
                return Fail();
            }
            // A text such as "1e300" is a valid double but beyond a float, and is refused for a
            // REAL instead of becoming infinite.
            const double largest = info.cType == kCFloat ? std::numeric_limits<float>::max()
                                                         : std::numeric_limits<double>::max();
            // Written as a negated comparison so that a NaN, which compares false with everything,
            // is refused as well.
            if (!(std::fabs(number) <= largest)) {
                return Fail();
            }
            return SetDouble(number);
        }
        case kCDate: {
            DateStruct date;
            return ParseDateText(text, date) ? SetDate(date) : Fail();
        }
        case kCTime: {
            TimeStruct time;
            return ParseTimeText(text, time) ? SetTime(time) : Fail();
        }
        case kCTimestamp: {
            // The digits after the seconds are a decimal fraction: ".25" is a quarter second.
            TimestampStruct stamp;
            return ParseTimestampText(text, stamp) ? SetTimestamp(stamp) : Fail();
        }
        default:
            return Fail();
    }
}

// Stores the number in the layout of the C type. Character buffers go through SetText, which pads
// a NUMERIC; SetText in turn calls this only for integer layouts, so the two cannot call each
// other in a circle. Binary and time stamp buffers refuse a number.
bool OdbcColumnValue::SetLong(int32_t value) {
    switch (info.cType) {
        case kCChar: {
            TextString text;
            Print(text, "%ld", static_cast<long>(value));
            return SetText(text);
        }
        case kCLong:
            StoreTyped(value);
            return true;
        case kCShort:
            return StoreWithin<int16_t>(value);
        case kCBit:
        case kCTinyint:
            return StoreWithin<uint8_t>(value);
        case kCFloat: {
            // A float keeps 24 bits of a whole number, so 16777217 is stored as 16777216.
            const auto floatValue = static_cast<float>(value);
            StoreTyped(floatValue);
            return true;
        }
        case kCDouble: {
            const auto doubleValue = static_cast<double>(value);
            StoreTyped(doubleValue);
            return true;
        }
        case kCDate: {
            DateStruct date;
            // The number is read as yyyymmdd, the form in which GetLong gives a date.
            SplitDate(value, date);
            StoreTyped(date);
            return true;
        }
        case kCTime: {
            TimeStruct time;
            SplitTime(value, time);
            StoreTyped(time);
            return true;
        }
        default:
            return Fail();
    }
}

// Floating-point layouts take the value itself, character buffers its text, and the integer, date
// and time layouts its whole part through SetLong, which still checks the narrower ranges.
bool OdbcColumnValue::SetDouble(double value) {
    switch (info.cType) {
        case kCChar: {
            TextString text;
            FormatDoubleText(value, text, kNumberTextSize, -1, true);
            return SetText(text);
        }
        case kCFloat: {
            const auto floatValue = static_cast<float>(value);
            StoreTyped(floatValue);
            return true;
        }
        case kCDouble:
            StoreTyped(value);
            return true;
        case kCLong:
        case kCShort:
        case kCBit:
        case kCTinyint:
        case kCDate:
        case kCTime:
            // Cut toward zero as an integer reading; a number beyond 32 bits is refused.
            if (!(std::fabs(value) < 2147483648.0)) {
                return Fail();
            }
            return SetLong(static_cast<int32_t>(value));
        default:
            return Fail();
    }
}

// A SMALLINT, BIT or TINYINT buffer is refused, as a number like 20240315 would not fit it.
bool OdbcColumnValue::SetDate(const DateStruct& date) {
    switch (info.cType) {
        case kCChar:
        case kCBinary: {
            TextString text;
            Print(text, "%04d-%02d-%02d", date.year, date.month, date.day);
            return SetText(text);
        }
        case kCLong:
        case kCFloat:
        case kCDouble:
            return SetLong(date.year * 10000 + date.month * 100 + date.day);
        case kCDate:
            StoreTyped(date);
            return true;
        case kCTime: {
            // A date has no time of day to give, so a time buffer gets a default TimeStruct and
            // the call succeeds.
            const TimeStruct zero;
            StoreTyped(zero);
            return true;
        }
        case kCTimestamp: {
            // The time fields keep their defaults; the date alone is filled in.
            TimestampStruct stamp;
            stamp.year = date.year;
            stamp.month = date.month;
            stamp.day = date.day;
            StoreTyped(stamp);
            return true;
        }
        default:
            return Fail();
    }
}

bool OdbcColumnValue::SetTime(const TimeStruct& time) {
    switch (info.cType) {
        case kCChar:
        case kCBinary: {
            TextString text;
            // Stored with dots, as in "13.45.09", whereas GetText writes a kCTime buffer with
            // colons.
            Print(text, "%02d.%02d.%02d", time.hour, time.minute, time.second);
            return SetText(text);
        }
        case kCLong:
        case kCFloat:
        case kCDouble:
            // 13:45:09 becomes 134509, the form SplitTime takes apart.
            return SetLong(time.hour * 10000 + time.minute * 100 + time.second);
        case kCDate: {
            // The reverse of the case in SetDate: a time says nothing about the day, so the date
            // buffer gets a default DateStruct.
            const DateStruct zero;
            StoreTyped(zero);
            return true;
        }
        case kCTime:
            StoreTyped(time);
            return true;
        case kCTimestamp: {
            TimestampStruct stamp;
            stamp.hour = time.hour;
            stamp.minute = time.minute;
            stamp.second = time.second;
            StoreTyped(stamp);
            return true;
        }
        default:
            return Fail();
    }
}

bool OdbcColumnValue::SetTimestamp(const TimestampStruct& stamp) {
    switch (info.cType) {
        case kCChar:
        case kCBinary: {
            // The fraction counts nanoseconds; the text gives it in microseconds.
            TextString text;
            // With a fraction of 250000000 the text is "2024-03-15 13.45.09.250000"; digits below
            // a microsecond are dropped by the division.
            Print(text, "%04d-%02d-%02d %02d.%02d.%02d.%06ld", stamp.year, stamp.month, stamp.day,
                  stamp.hour, stamp.minute, stamp.second, static_cast<long>(stamp.fraction / 1000));
            return SetText(text);
        }
        case kCDate: {
            // The time of day is dropped without a failure here, while GetDate refuses such a
            // value when reading.
            const DateStruct date{stamp.year, stamp.month, stamp.day};
            StoreTyped(date);
            return true;
        }
        case kCTime: {
            // The date and the fraction are dropped likewise.
            const TimeStruct time{stamp.hour, stamp.minute, stamp.second};
            StoreTyped(time);
            return true;
        }
        case kCTimestamp:
            StoreTyped(stamp);
            return true;
        default:
            return Fail();
    }
}

// ---- Fetching ----

void OdbcColumnValue::PrepareFetch() {
    // Clears what the row before left, so that a shorter value is not followed by old bytes:
    // blanks for characters, zeros for the rest. The length is not touched, and the byte kept for
    // the terminator lies outside the cleared part.
    if (info.bufferLength > 0) {
        const size_t count = std::min(static_cast<size_t>(info.bufferLength), data.size());
        std::memset(data.data(), info.cType == kCChar ? ' ' : 0, count);
    }
}

bool OdbcColumnValue::ClampFetchedLength() {
    // The driver's SQL_NO_TOTAL: there was more data than fitted, and its full length is not
    // known.
    constexpr long kNoTotal = -4;
    const int fixed = FixedSize(info.cType);
    const long limit = std::min<long>(fixed > 0 ? fixed : Capacity(), MaximumLength());
    // The mark needs its own test because -4 is below any limit and would pass as a length that
    // fits. A null's -1 does pass and is left alone, so IsNull can still see it.
    if (length != kNoTotal && length <= limit) {
        return false;
    }
    // The driver reports the full length, not what it wrote: 300 bytes for a buffer of 100 becomes
    // 100.
    length = limit;
    if (info.cType == kCChar && length > 0) {
        const std::string_view held(reinterpret_cast<const char*>(data.data()),
                                    static_cast<size_t>(length));
        // The cut may fall inside a character of several bytes; the length is then taken back to
        // the last whole one. The answer true tells the caller that data was lost.
        length = static_cast<long>(platform::WholeCharactersLength(held));
    }
    return true;
}

void OdbcColumnValue::AssignTruncatedStatus(TextString& status) const {
    status.Assign("Column '");
    status.Append(info.name);
    status.Append("' data value truncated");
}

void OdbcColumnValue::NormaliseDecimal() {
    // Drivers differ in how they write a DECIMAL, so its text is brought to one form. A NUMERIC is
    // left as it came, and a null or empty value has no text to change.
    if (info.sqlType == kSqlDecimal && info.cType == kCChar && length > 0) {
        NormaliseDecimalText(reinterpret_cast<char*>(data.data()),
                             static_cast<int>(std::min<long>(length, Capacity())));
    }
}

// Rewrites the text in place without changing its length: signs and blanks in front become a
// leading minus, if there is one, and zeros. " -5.2" becomes "-05.2", and "+12." becomes "0012".
void OdbcColumnValue::NormaliseDecimalText(char* text, int count) {
    if (count <= 0) {
        return;
    }
    // A point with no digits after it is dropped by moving the rest one place to the right. The
    // blank this leaves in front is later filled with a zero, which keeps the count.
    if (text[count - 1] == '.') {
        std::memmove(text + 1, text, static_cast<size_t>(count - 1));
        text[0] = ' ';
    }
    int first = 0;
    // A plus is treated as a blank, since it says nothing about the value. The loop stops at the
    // first digit, minus or point.
    while (first < count && (text[first] == ' ' || text[first] == '+')) {
        text[first] = ' ';
        ++first;
    }
    // Moves the minus to the very front: after the shift "-12." is " -12", and this makes it "-
    // 12". A minus already in first place needs no move.
    if (first > 0 && first < count && text[first] == '-') {
        text[first] = ' ';
        text[0] = '-';
    }
    // Passes over the minus and fills the blanks up to the first other character, so "- 12" ends
    // as "-012". Blanks after the digits are not reached, and a text of blanks alone becomes all
    // zeros.
    for (int i = 0; i < count && (text[i] == ' ' || text[i] == '-'); ++i) {
        if (text[i] == ' ') {
            text[i] = '0';
        }
    }
}
