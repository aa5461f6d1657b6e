/*
 * Exercises the value layer between ODBC columns and text: number formatting, the mapping from SQL
 * type to C type and buffer size, and columns that are filled from text and read back as text,
 * number, date or time. No database takes part. A description goes through MapSqlType first,
 * because the column takes its C type and buffer size from it; SetFromText or a simulated fetch
 * then fills the buffer, and the reading calls show what became of the value. The case tables pair
 * an input with its outcome, where a null pointer stands for a refusal.
 */
#include <gtest/gtest.h>
#include <sqlext.h>

#include <limits>
#include <string>
#include <string_view>

#include "programs/mornik/ColumnConversions.h"
#include "programs/mornik/DbColumn.h"

namespace mornik {
namespace {

// Builds parameter number 1. MapSqlType has to run before the column is constructed, since it
// fills in the C type and buffer size. An unmapped type is recorded as a failure here but does not
// stop the caller, as an ASSERT cannot be used in a function that returns a value.
DbColumn Parameter(int16_t sqlType, uint32_t precision, int16_t scale = 0) {
    DbColumnInfo info;
    info.number = 1;
    info.sqlType = sqlType;
    info.precision = precision;
    info.scale = scale;
    EXPECT_TRUE(MapSqlType(info));
    return DbColumn(info, DbColumn::Use::Parameter);
}

// Reads raw buffer bytes, so padding beyond the indicator's length becomes visible. The count must
// not exceed the column's buffer size.
std::string Bytes(DbColumn& column, size_t count) {
    return std::string(static_cast<const char*>(column.Buffer()), count);
}

// Drops the result of ToText, so a null column and an empty text both give "". Tests that need the
// difference ask IsNull or check what SetFromText returned.
std::string Text(const DbColumn& column) {
    std::string text;
    column.ToText(text);
    return text;
}

TEST(FormatDoubleTest, RoundsAtTheFifteenthDigitAndAlwaysWritesAPoint) {
    // Significant digits stop at fifteen while there are decimals: 1234.567890123456789 ends in
    // 346 because 3456789 rounds up. Decimals stop at twelve, so -0.0000000000001 becomes "0." and
    // loses its sign as well. Values of 1e30 and above take an exponent of three digits, while
    // 1e29 is still written out in full. Infinity and NaN carry no point.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {5.0, "5."},
        {0.0, "0."},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.000123, "0.000123"},
        {9654.47, "9654.47"},
        {123456.78, "123456.78"},
        {61233.7, "61233.7"},
        {-23947.03, "-23947.03"},
        {1234.567890123456789, "1234.56789012346"},
        {1234567890123456.7, "1234567890123457."},
        {0.1234567890126, "0.123456789013"},
        {-0.0000000000001, "0."},
        {1e-40, "0."},
        {1e40, "1.e+040"},
        {-1.5e31, "-1.5e+031"},
        {1e30, "1.e+030"},
        {1e29, "99999999999999991433150857216."},
        {123456789012345678.0, "123456789012345680."},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDouble(c.value), c.text) << c.value;
    }
}

// VARCHAR(100) needs 100 * 4 = 400 bytes. NUMERIC(15) needs 15 + 2 = 17 for sign and point;
// DECIMAL(3,3) has no digit left before the point and needs 3 + 3 = 6 with the extra zero. BIGINT
// has a sign but no point, 19 + 1 = 20. The terminating NUL is not part of these sizes.
TEST(MapSqlTypeTest, GivesCTypeAndBufferSize) {
    const struct {
        int16_t sqlType;
        uint32_t precision;
        int16_t scale;
        int32_t cType;
        int32_t bufferSize;
    } cases[] = {
        // Text has room for UTF-8, numbers for their sign, point and a zero before the point.
        {SQL_VARCHAR, 100, 0, SQL_C_CHAR, 400},
        {SQL_WVARCHAR, 10, 0, SQL_C_CHAR, 40},
        {SQL_NUMERIC, 15, 0, SQL_C_CHAR, 17},
        {SQL_NUMERIC, 15, 1, SQL_C_CHAR, 17},
        {SQL_DECIMAL, 3, 3, SQL_C_CHAR, 6},
        {SQL_BIGINT, 19, 0, SQL_C_CHAR, 20},
        {SQL_INTEGER, 10, 0, SQL_C_LONG, 4},
        {SQL_SMALLINT, 5, 0, SQL_C_SHORT, 2},
        {SQL_REAL, 7, 0, SQL_C_FLOAT, 4},
        {SQL_FLOAT, 15, 0, SQL_C_DOUBLE, 8},
        {SQL_TYPE_DATE, 10, 0, SQL_C_DATE, 6},
        {SQL_TIME, 8, 0, SQL_C_TIME, 6},
        {SQL_TYPE_TIMESTAMP, 23, 0, SQL_C_TIMESTAMP, 16},
        {SQL_TINYINT, 3, 0, SQL_C_TINYINT, 1},
        {SQL_BIT, 1, 0, SQL_C_BIT, 1},
        // Binary values as long as the limit: SQLite describes every BLOB as BINARY(255).
        {SQL_BINARY, 255, 0, SQL_C_BINARY, kMaxValueSize},
        {SQL_LONGVARBINARY, 0, 0, SQL_C_BINARY, kMaxValueSize},
    };
    for (const auto& c : cases) {
        // A fresh description for each case keeps the C type and size of the previous case from
        // hiding a field that the mapping did not set.
        DbColumnInfo info;
        info.sqlType = c.sqlType;
        info.precision = c.precision;
        info.scale = c.scale;
        // Stops at the first type that has no mapping, because the two comparisons below would say
        // nothing about it.
        ASSERT_TRUE(MapSqlType(info)) << c.sqlType;
        EXPECT_EQ(info.cType, c.cType) << c.sqlType;
        EXPECT_EQ(info.bufferSize, c.bufferSize) << c.sqlType;
    }
    // A type without a mapping is told by the return value, which has to be checked before a
    // column is built from the description.
    DbColumnInfo guid;
    guid.sqlType = SQL_GUID;
    EXPECT_FALSE(MapSqlType(guid));
}

// The announced length is the buffer size plus one byte for the NUL where the C type is character:
// 400 + 1 = 401, 17 + 1 = 18, 20 + 1 = 21. A binary column has no NUL and announces its size
// unchanged.
TEST(DbColumnTest, CharacterBuffersHaveRoomForTheNulAndStayWithinTheLimit) {
    const struct {
        int16_t sqlType;
        uint32_t precision;
        SQLLEN announced;
    } cases[] = {
        {SQL_VARCHAR, 100, 401}, {SQL_WVARCHAR, 100, 401}, {SQL_NUMERIC, 15, 18},
        {SQL_DECIMAL, 5, 8},     {SQL_BIGINT, 19, 21},     {SQL_VARBINARY, 8, kMaxValueSize},
    };
    // One description serves all the cases, so MapSqlType also has to overwrite the C type and
    // size left by the type before.
    DbColumnInfo info;
    for (const auto& c : cases) {
        info.sqlType = c.sqlType;
        info.precision = c.precision;
        MapSqlType(info);
        EXPECT_EQ(DbColumn(info, DbColumn::Use::ResultColumn).AnnouncedLength(), c.announced)
            << c.sqlType;
    }
    // A million characters would ask for four million bytes. Size and precision both come down to
    // kMaxValueSize, and a new result column starts with its indicator at that size.
    info.sqlType = SQL_LONGVARCHAR;
    info.precision = 1000000;
    MapSqlType(info);
    const DbColumn huge(info, DbColumn::Use::ResultColumn);
    EXPECT_EQ(huge.Info().bufferSize, kMaxValueSize);
    EXPECT_EQ(huge.Info().precision, static_cast<uint32_t>(kMaxValueSize));
    EXPECT_EQ(huge.Indicator(), kMaxValueSize);
}

TEST(DbColumnTest, NumericParameterIsZeroPaddedToItsPrecision) {
    // The buffer has 15 + 2 = 17 bytes. The text is filled with zeros on the left to 15
    // characters, point included, and the two bytes left over are blanks that the indicator does
    // not count.
    DbColumn numeric = Parameter(SQL_NUMERIC, 15, 1);
    ASSERT_TRUE(numeric.SetFromText("12.5"));
    EXPECT_EQ(Bytes(numeric, 17), "0000000000012.5  ");
    EXPECT_EQ(numeric.Indicator(), 15);
    EXPECT_EQ(Text(numeric), "0000000000012.5");
}

TEST(DbColumnTest, NumericTooLongForItsBufferIsRefusedNotCut) {
    DbColumn numeric = Parameter(SQL_NUMERIC, 15, 1);
    // Eighteen digits do not fit the 17 bytes. Cutting them would store a different number, so the
    // column becomes null instead.
    EXPECT_FALSE(numeric.SetFromText("123456789012345678"));
    EXPECT_TRUE(numeric.IsNull());
    DbColumn decimal = Parameter(SQL_DECIMAL, 5, 2);
    // Six significant digits against a precision of 5 are refused, whereas -12.5 gets a zero up to
    // its scale of 2. The six characters of -12.50 already exceed the precision, so no zeros are
    // put in front.
    EXPECT_FALSE(decimal.SetFromText("12345.5"));
    EXPECT_TRUE(decimal.SetFromText("-12.5"));
    EXPECT_EQ(Text(decimal), "-12.50");

    // More significant digits than the precision, or decimals beyond the scale, would be
    // rounded away.
    DbColumn fraction = Parameter(SQL_NUMERIC, 15, 15);
    EXPECT_FALSE(fraction.SetFromText("1.123456789012345678"));
    EXPECT_FALSE(fraction.SetFromText("0.30000000000000001"));
    // This text has a single significant digit but sixteen decimals, one more than the scale. With
    // fifteen decimals, as in the next text, the value is kept.
    EXPECT_FALSE(fraction.SetFromText("0.0000000000000001"));
    EXPECT_TRUE(fraction.SetFromText("0.000000000000001"));
    EXPECT_EQ(Text(fraction), "0.000000000000001");
    EXPECT_TRUE(fraction.SetFromText("0.123456789012345"));
    // The first column still has a scale of 1, so a second decimal is refused although the text is
    // short.
    EXPECT_FALSE(numeric.SetFromText("12.55"));
}

TEST(DbColumnTest, TextParameterIsPaddedWithBlanksAndRefusedBeyondItsBuffer) {
    // Precision 2 gives a buffer of 2 * 4 = 8 bytes. The limit is those bytes and not the declared
    // length, which is why the three characters of "abc" are accepted.
    DbColumn text = Parameter(SQL_CHAR, 2);
    ASSERT_TRUE(text.SetFromText("abc"));
    EXPECT_EQ(Bytes(text, 8), "abc     ");
    EXPECT_EQ(text.Indicator(), 3);
    // One byte for the letter and two for each accented character make 7, so the indicator counts
    // bytes and not the four characters.
    ASSERT_TRUE(text.SetFromText("a\u00e9\u00e9\u00e9"));
    EXPECT_EQ(text.Indicator(), 7);
    // Nine bytes exceed the buffer of eight. The refusal also takes away the value stored before,
    // so a stale text cannot be sent in its place.
    EXPECT_FALSE(text.SetFromText("a\u00e9\u00e9\u00e9\u00e9"));
    EXPECT_TRUE(text.IsNull());
}

TEST(DbColumnTest, ParameterTextsAreStoredExactlyOrRefused) {
    // Many refused numbers would look valid after wrapping around: 4294967297 is 2^32 + 1 and
    // would become 1 in 32 bits, and minute 65536 would become 0 in 16 bits. TINYINT is unsigned
    // here, from 0 to 255. Leap years follow the Gregorian rule, so February 29 exists in 2000 but
    // not in 1900.
    const struct {
        int16_t sqlType;
        const char* text;
        const char* stored;  // none: refused
    } cases[] = {
        {SQL_INTEGER, "2147483647", "2147483647"},
        {SQL_INTEGER, "-2147483648", "-2147483648"},
        {SQL_INTEGER, " +42 ", "42"},
        {SQL_INTEGER, "99999999999", nullptr},
        {SQL_INTEGER, "4294967297", nullptr},
        {SQL_INTEGER, "-2147483649", nullptr},
        {SQL_INTEGER, "2147483648", nullptr},
        // A number atol would cut is refused, never stored cut.
        {SQL_INTEGER, "1.5", nullptr},
        {SQL_INTEGER, "2E3", nullptr},
        {SQL_INTEGER, "-7.9", nullptr},
        {SQL_INTEGER, "7.000", "7"},
        {SQL_SMALLINT, "-32768", "-32768"},
        {SQL_SMALLINT, "32768", nullptr},
        {SQL_TINYINT, "255", "255"},
        {SQL_TINYINT, "256", nullptr},
        {SQL_TINYINT, "-1", nullptr},
        {SQL_DOUBLE, "1e308", "1.e+308"},
        // Too small for a double: it would be stored as another number, zero.
        {SQL_DOUBLE, "1e-999", nullptr},
        {SQL_DOUBLE, "0.00001e-320", nullptr},
        {SQL_DOUBLE, "1e999", nullptr},
        {SQL_DOUBLE, "-18e307", nullptr},
        {SQL_DOUBLE, "nan", nullptr},
        {SQL_REAL, "-3.5", "-3.5"},
        {SQL_REAL, "1984.62", "1984.62"},  // the float's decimal, not its binary digits
        {SQL_REAL, "1e39", nullptr},
        {SQL_NUMERIC, "1e999", nullptr},
        // Dates and times are numbers by fields.
        {SQL_DATE, "32767-12-31", "32767-12-31"},
        {SQL_DATE, "70000-01-01", nullptr},
        {SQL_DATE, "2001-65537-04", nullptr},
        {SQL_TIME, "10:65536:00", nullptr},
        // A minus sign is a sign where no number stands before it; no field holds one.
        {SQL_DATE, "-5-01-01", nullptr},
        {SQL_TIME, "-1:00:00", nullptr},
        {SQL_TIME, "12:-5:00", nullptr},
        {SQL_TIMESTAMP, "2001-10-04 -9:56:17", nullptr},
        {SQL_TIMESTAMP, "2001-10-04-09:56:17", "2001-10-04-09:56:17.000000000"},
        // A time has no fraction to keep one in.
        {SQL_TIME, "23:59:59.5", nullptr},
        {SQL_TIME, "23:59:59.000", "23:59:59"},
        {SQL_TIMESTAMP, "2001-10-04 09:56:17.999999999", "2001-10-04-09:56:17.999999999"},
        {SQL_TIMESTAMP, "2001-10-04 09:56:17.12345678901234", nullptr},
        // The digits after the point are a fraction of a second, at most nanoseconds.
        {SQL_TIMESTAMP, "2001-10-04 09:56:17.5", "2001-10-04-09:56:17.500000000"},
        {SQL_TIMESTAMP, "9999-12-31 23:59:59.999999", "9999-12-31-23:59:59.999999000"},
        {SQL_TIMESTAMP, "2001-10-04 09:56:17.000000001", "2001-10-04-09:56:17.000000001"},
        {SQL_TIMESTAMP, "2001-10-04 09:56:17", "2001-10-04-09:56:17.000000000"},
        {SQL_TIMESTAMP, "2001-10-04 09:56:17.5000000000", "2001-10-04-09:56:17.500000000"},
        {SQL_TIMESTAMP, "2001-10-04 09:56:17.5000000001", nullptr},
        {SQL_TIMESTAMP, "2001-10-04 09:70000:17", nullptr},
        // A date or time is one of the calendar and the clock, written whole: no sign, no
        // February 30, no hour 24, and no number read out of another text.
        {SQL_DATE, "2024-02-29", "2024-02-29"},
        {SQL_DATE, " 2024/12/31 ", "2024-12-31"},
        {SQL_DATE, "2024.01.31", "2024-01-31"},
        {SQL_DATE, "2024-02-30", nullptr},
        {SQL_DATE, "2023-02-29", nullptr},
        {SQL_DATE, "1900-02-29", nullptr},
        {SQL_DATE, "2000-02-29", "2000-02-29"},
        {SQL_DATE, "2024-04-31", nullptr},
        {SQL_DATE, "2024-13-01", nullptr},
        {SQL_DATE, "2024-00-01", nullptr},
        {SQL_DATE, "2024-01-00", nullptr},
        {SQL_DATE, "31.12.2024", nullptr},
        {SQL_DATE, "-0-05-01", nullptr},
        {SQL_DATE, "+2024-01-01", nullptr},
        {SQL_DATE, "2024--01-01", nullptr},
        {SQL_DATE, "2024-01", nullptr},
        {SQL_DATE, "2024-01-01x", nullptr},
        {SQL_DATE, "x", nullptr},
        {SQL_DATE, "", nullptr},
        {SQL_TIME, "23:59:59", "23:59:59"},
        {SQL_TIME, "09:56", "09:56:00"},
        {SQL_TIME, "25:00:00", nullptr},
        {SQL_TIME, "24:00:00", nullptr},
        {SQL_TIME, "12:60:00", nullptr},
        {SQL_TIME, "12:00:60", nullptr},
        {SQL_TIME, "-0:30:00", nullptr},
        {SQL_TIME, "0:-30:00", nullptr},
        {SQL_TIME, "12:30:00x", nullptr},
        {SQL_TIME, "12", "12:00:00"},
        {SQL_TIME, "x", nullptr},
        {SQL_TIMESTAMP, "2024-02-29", "2024-02-29-00:00:00.000000000"},
        {SQL_TIMESTAMP, "2024-02-29T23:59:59.25", "2024-02-29-23:59:59.250000000"},
        {SQL_TIMESTAMP, "2024-02-30 00:00:00", nullptr},
        {SQL_TIMESTAMP, "2024-01-01 25:00:00", nullptr},
        {SQL_TIMESTAMP, "2024-01-01 12:00:00.", nullptr},
        {SQL_TIMESTAMP, "2024-01-01 12:00:00 5", nullptr},
        {SQL_TIMESTAMP, "31.12.2024 00:00:00", nullptr},
    };
    for (const auto& c : cases) {
        DbColumn parameter = Parameter(c.sqlType, 10);
        // The return value and the null state must tell the same story: true with a value stored,
        // false with the column null.
        EXPECT_EQ(parameter.SetFromText(c.text), c.stored != nullptr) << c.text;
        EXPECT_EQ(parameter.IsNull(), c.stored == nullptr) << c.text;
        // A null column reads as "", so comparing its text would add nothing for a refused case.
        if (c.stored != nullptr) {
            EXPECT_EQ(Text(parameter), c.stored) << c.text;
        }
    }
    // Written without an exponent, this is 1e-401, far below the smallest double. It must be
    // refused just as 1e-999 is in the table, since zero would be another number.
    DbColumn tiny = Parameter(SQL_DOUBLE, 15);
    EXPECT_FALSE(tiny.SetFromText("0." + std::string(400, '0') + "1"));
}

// What a driver leaves in a result column when the value is longer than the buffer: the
// bytes that fit, a NUL and the whole value's length.
void FetchCutValue(DbColumn& column, std::string_view value) {
    // The announced length of a character column includes the NUL, so one byte less is left for
    // the value: VARCHAR(1) announces 5 and takes 4.
    const size_t fits = static_cast<size_t>(column.AnnouncedLength()) - 1;
    // substr stops at the end of the text, so a value shorter than the buffer is copied whole.
    std::string bytes(value.substr(0, fits));
    bytes += '\0';
    // Bytes after the NUL keep what the previous fetch left there, so a reader has to go by the
    // length. The indicator is set to the full length even where fewer bytes were copied.
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(column.Buffer()));
    *column.IndicatorPointer() = static_cast<SQLLEN>(value.size());
}

TEST(DbColumnTest, CutTextKeepsWholeCharactersAndCutNumbersAreTold) {
    DbColumnInfo info;
    info.sqlType = SQL_VARCHAR;
    // One character gives four bytes of buffer, small enough to cut texts of a few characters.
    info.precision = 1;
    MapSqlType(info);
    DbColumn text(info, DbColumn::Use::ResultColumn);
    FetchCutValue(text, "\u00e9\u00e9");
    EXPECT_FALSE(text.LimitLength()) << "four bytes for one character";
    EXPECT_EQ(Text(text), "\u00e9\u00e9");
    // Five bytes arrive for four places, so the cut falls inside the second accented character.
    // Its lone first byte has to go too, which leaves three bytes.
    FetchCutValue(text, "a\u00e9\u00e9");
    EXPECT_TRUE(text.LimitLength());
    EXPECT_EQ(Text(text), "a\u00e9");
    // A shortened text is still of use, so losing its end is not treated as an error the way it is
    // for a number.
    EXPECT_FALSE(text.MustNotBeCut());
    // A driver that does not know the whole length says so; the buffer is full.
    FetchCutValue(text, "\u00e9a\u00e9\u00e9");
    *text.IndicatorPointer() = SQL_NO_TOTAL;
    // SQL_NO_TOTAL is a negative marker and not a length, and it must not be confused with the
    // marker for null. Of the seven bytes four fit, and the half character at the end is dropped
    // again.
    EXPECT_TRUE(text.LimitLength());
    EXPECT_EQ(Text(text), "\u00e9a");

    info.sqlType = SQL_NUMERIC;
    info.precision = 2;
    MapSqlType(info);
    // NUMERIC(2) has 2 + 2 = 4 bytes, which "-99." fills exactly without counting as cut.
    DbColumn number(info, DbColumn::Use::ResultColumn);
    FetchCutValue(number, "-99.");
    EXPECT_FALSE(number.LimitLength());
    EXPECT_EQ(Text(number), "-99.");
    // The four bytes that fit would read as 1234, a believable but wrong number. MustNotBeCut lets
    // the caller tell this loss from a shortened text.
    FetchCutValue(number, "12345");
    EXPECT_TRUE(number.LimitLength());
    EXPECT_TRUE(number.MustNotBeCut());
}

TEST(DbColumnTest, DatesAndTimesTakeTheirNumbers) {
    DbColumn date = Parameter(SQL_DATE, 0);
    ASSERT_TRUE(date.SetFromText("2001-10-04"));
    DbDate read;
    ASSERT_TRUE(date.ToDate(read));
    EXPECT_EQ(read.year, 2001);
    EXPECT_EQ(read.month, 10);
    EXPECT_EQ(read.day, 4);
    // A date is stored as three 16-bit fields, hence six bytes.
    EXPECT_EQ(date.Indicator(), 6);
    int32_t number = 0;
    // A date becomes a number by its decimal places: 2001 * 10000 + 10 * 100 + 4 = 20011004.
    ASSERT_TRUE(date.ToLong(number));
    EXPECT_EQ(number, 20011004);
    // Starts with values other than zero, so that the check below shows the failed conversion
    // clearing its output.
    DbTime time{1, 2, 3};
    EXPECT_FALSE(date.ToTime(time));
    EXPECT_EQ(time.hour, 0);
    DbTimestamp stamp;
    // The opposite direction works: a date becomes a timestamp at midnight.
    ASSERT_TRUE(date.ToTimestamp(stamp));
    EXPECT_EQ(stamp.date.year, 2001);
    EXPECT_EQ(stamp.time.second, 0);

    DbColumn timestamp = Parameter(SQL_TIMESTAMP, 0);
    ASSERT_TRUE(timestamp.SetFromText("2001-10-04 09:56:17.500000000"));
    EXPECT_EQ(Text(timestamp), "2001-10-04-09:56:17.500000000");
    // Six 16-bit fields and a 32-bit fraction make 12 + 4 = 16 bytes.
    EXPECT_EQ(timestamp.Indicator(), 16);
    // Unlike a date, a timestamp has no form as a 32-bit number.
    EXPECT_FALSE(timestamp.ToLong(number));
    DbTime timePart;
    ASSERT_TRUE(timestamp.ToTime(timePart));
    EXPECT_EQ(timePart.minute, 56);
}

TEST(DbColumnTest, NullReadsAsClearedOutputAndFalse) {
    DbColumn timestamp = Parameter(SQL_TIMESTAMP, 0);
    timestamp.SetFromText("2001-10-04 09:56:17");
    // The buffer held a valid timestamp a moment ago, and none of it may show through once the
    // column is null.
    timestamp.SetNull();
    // The outputs in this test start out filled, because a reader that returned false without
    // touching them would otherwise go unnoticed.
    DbTimestamp stamp{{1, 1, 1}, {1, 1, 1}, 1};
    EXPECT_FALSE(timestamp.ToTimestamp(stamp));
    EXPECT_EQ(stamp.date.year, 0);
    EXPECT_EQ(stamp.time.hour, 0);
    EXPECT_EQ(stamp.fraction, 0u);
    std::string text = "x";
    EXPECT_FALSE(timestamp.ToText(text));
    EXPECT_EQ(text, "");
    double value = 1;
    EXPECT_FALSE(timestamp.ToDouble(value));
    EXPECT_EQ(value, 0);
}

// A number becomes another type's whole, or not at all: never clamped or cut to its bits.
TEST(DbColumnTest, NumbersConvertBetweenTheirTypes) {
    DbColumn tiny = Parameter(SQL_TINYINT, 3);
    // 200 is above the signed 8-bit range and would read as -56 if the byte were taken as signed.
    tiny.SetFromText("200");
    EXPECT_EQ(Text(tiny), "200");
    int32_t number = 0;
    tiny.ToLong(number);
    EXPECT_EQ(number, 200);

    DbColumn real = Parameter(SQL_DOUBLE, 15);
    real.SetFromText("-2.75");
    EXPECT_EQ(Text(real), "-2.75");
    // The fraction is dropped toward zero, so -2.75 gives -2 and not -3.
    EXPECT_TRUE(real.ToLong(number));
    EXPECT_EQ(number, -2);
    int16_t shortNumber = 0;
    EXPECT_TRUE(real.ToShort(shortNumber));
    EXPECT_EQ(shortNumber, -2);
    // The range applies after the fraction is dropped: 2147483647.5 becomes the largest 32-bit
    // number, while 2147483648 is one too many.
    real.SetFromText("2147483647.5");
    EXPECT_TRUE(real.ToLong(number));
    EXPECT_EQ(number, 2147483647);
    for (const char* beyond : {"2147483648", "-2147483649", "1e300"}) {
        real.SetFromText(beyond);
        EXPECT_FALSE(real.ToLong(number)) << beyond;
        // The number held 2147483647 before the loop, so zero proves that a refused conversion
        // resets its output.
        EXPECT_EQ(number, 0) << beyond;
    }

    DbColumn integer = Parameter(SQL_INTEGER, 10);
    // The low 16 bits of 70000 are 4464, which must not come out as the short value.
    integer.SetFromText("70000");
    EXPECT_EQ(integer.Indicator(), 4);
    EXPECT_FALSE(integer.ToShort(shortNumber));
    EXPECT_EQ(shortNumber, 0);
    integer.SetFromText("-32768");
    EXPECT_TRUE(integer.ToShort(shortNumber));
    EXPECT_EQ(shortNumber, -32768);
    double value = 0;
    integer.ToDouble(value);
    EXPECT_EQ(value, -32768);

    DbColumn text = Parameter(SQL_VARCHAR, 20);
    // A text column accepts these texts, and the check comes when they are read as numbers. "1.5"
    // is refused here although a double column gives up its fraction: as text it is not a whole
    // number.
    for (const char* other : {" 42abc", "99999999999", "1.5", "", "abc"}) {
        text.SetFromText(other);
        EXPECT_FALSE(text.ToLong(number)) << other;
        EXPECT_EQ(number, 0) << other;
    }
    text.SetFromText(" 42 ");
    EXPECT_TRUE(text.ToLong(number));
    EXPECT_EQ(number, 42);
    text.SetFromText("2.5e3x");
    EXPECT_FALSE(text.ToDouble(value));
    text.SetFromText("2.5e3");
    EXPECT_TRUE(text.ToDouble(value));
    EXPECT_EQ(value, 2500);

    DbColumn binary = Parameter(SQL_VARBINARY, 4);
    // The bytes go in and come back as text, yet a binary value is not read as a number even when
    // it looks like one.
    binary.SetFromText("12");
    EXPECT_FALSE(binary.ToLong(number));
    EXPECT_EQ(Text(binary), "12");
}

// The text is rewritten in place, so its length cannot change. In "  123." the final point goes,
// the digits move one place right and three zeros fill the front. A minus moves to the first
// place, as in "-00012.5", and a plus gives way to a zero.
TEST(NormalizeDecimalTextTest, MovesTheSignAndFillsZeros) {
    const struct {
        const char* fetched;
        const char* normalized;
    } cases[] = {
        {"   -12.5", "-00012.5"}, {"  123.", "000123"}, {"+12", "012"},
        {"12.50", "12.50"},       {"-1.5", "-1.5"},
    };
    for (const auto& c : cases) {
        // Works on a copy, since the function writes into the characters it is given.
        std::string text = c.fetched;
        NormalizeDecimalText(text.data(), text.size());
        EXPECT_EQ(text, c.normalized) << c.fetched;
    }
}

// A text becomes a number only when all of it is one (blanks around it aside): each text of the
// table is stored as exactly the value it writes, or refused (dates and times are in the table
// of ParameterTextsAreStoredExactlyOrRefused).
TEST(DbColumnTest, TextsThatAreNoNumberAreRefused) {
    // Each text is tried as three types because they differ in what they can hold. 2E3 is refused
    // as an integer but kept by the others. 1e-5 needs five decimals where the numeric has two,
    // and 9.5E18 needs nineteen digits where it has fifteen. The numeric also keeps the sign of
    // -0, which the other two lose.
    const struct {
        const char* text;
        const char* integer;  // none: refused
        const char* real;
        const char* numeric;
    } numbers[] = {
        {"abc", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
        {" ", nullptr, nullptr, nullptr},
        {"12abc", nullptr, nullptr, nullptr},
        {"  12abc", nullptr, nullptr, nullptr},
        {"1,000", nullptr, nullptr, nullptr},
        {"0x10", nullptr, nullptr, nullptr},
        {"1e", nullptr, nullptr, nullptr},
        {".", nullptr, nullptr, nullptr},
        {"1 2", nullptr, nullptr, nullptr},
        {"1.5", nullptr, "1.5", "000000000001.50"},
        {"-0", "0", "0.", "-00000000000.00"},
        {"1e-5", nullptr, "0.00001", nullptr},
        {"2E3", nullptr, "2000.", "000000002000.00"},
        {"9.5E18", nullptr, "9500000000000000000.", nullptr},
        {"1E400", nullptr, nullptr, nullptr},
        {"nan", nullptr, nullptr, nullptr},
        {"inf", nullptr, nullptr, nullptr},
        {" +42 ", "42", "42.", "000000000042.00"},
        {"\t7.000\n", "7", "7.", "000000000007.00"},
        {".5", nullptr, "0.5", "000000000000.50"},
    };
    for (const auto& c : numbers) {
        for (const auto& [sqlType, stored] :
             {std::pair{SQL_INTEGER, c.integer}, std::pair{SQL_DOUBLE, c.real},
              std::pair{SQL_NUMERIC, c.numeric}}) {
            // Precision 15 and scale 2 shape the numeric column: 1.5 becomes 000000000001.50,
            // fifteen characters with two decimals.
            DbColumn parameter = Parameter(sqlType, 15, 2);
            EXPECT_EQ(parameter.SetFromText(c.text), stored != nullptr)
                << "'" << c.text << "' as " << sqlType;
            EXPECT_EQ(Text(parameter), stored != nullptr ? stored : "") << c.text;
        }
    }
}

}  // namespace
}  // namespace mornik
