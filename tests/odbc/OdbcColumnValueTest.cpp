/*
 * Checks how a column value converts between the type its column holds and text, whole numbers,
 * floating numbers, dates and times. A test describes a column, fills the value through a setter
 * and then compares the raw buffer, the length or what the getters read. Setters and getters
 * answer false for what they cannot convert, and a refused setter leaves the value null. One test
 * fills the buffer and its length directly, as a driver does on a fetch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "datastores/odbc/OdbcColumnValue.h"

namespace {

OdbcColumnInfo Described(int sqlType, int32_t precision, int scale = 0) {
    OdbcColumnInfo info;
    info.sqlType = sqlType;
    info.precision = precision;
    info.scale = scale;
    // This comes last, once the fields that describe the column are set.
    info.DeriveCType();
    return info;
}

// Reads the buffer itself, so count may go beyond the value's length to show the padding, but not
// beyond the buffer. Zero bytes are kept.
std::string Held(OdbcColumnValue& value, int count) {
    return std::string(static_cast<const char*>(value.GetData()), static_cast<size_t>(count));
}

std::string Text(const OdbcColumnValue& value) {
    TextString text;
    value.GetText(text);
    return text.GetText();
}

TEST(OdbcColumnValue, CharacterParametersArePaddedWithBlanksBeyondTheirLength) {
    // Room for four bytes of UTF-8 per character.
    OdbcColumnValue value(Described(kSqlChar, 2), 0);
    ASSERT_TRUE(value.SetText("ab"));
    // The blanks fill all 8 bytes, 2 characters of 4 bytes each, while the length counts only the
    // 2 bytes of text.
    EXPECT_EQ(Held(value, 8), "ab      ");
    EXPECT_EQ(value.GetLength(), 2);

    // Ten letters are cut to the 8 bytes there are.
    ASSERT_TRUE(value.SetText("abcdefghij"));
    EXPECT_EQ(Held(value, 8), "abcdefgh");
    EXPECT_EQ(value.GetLength(), 8);

    // Binary data is held as it came, without blanks after it.
    OdbcColumnValue binary(Described(kSqlBinary, 4), 0);
    ASSERT_TRUE(binary.SetText("ab"));
    // The count is given because a string made from the bare literal would end at the first zero
    // byte.
    EXPECT_EQ(Held(binary, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(binary.GetLength(), 2);

    // A column described without a size holds nothing and keeps its terminator.
    OdbcColumnValue empty(Described(kSqlVarchar, 0), 0);
    ASSERT_TRUE(empty.SetText("ab"));
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(Held(empty, 1), std::string(1, '\0'));
}

TEST(OdbcColumnValue, NumericParametersAreRewrittenZeroPadded) {
    OdbcColumnValue numeric(Described(kSqlNumeric, 6, 2), 0);
    ASSERT_TRUE(numeric.SetText("3.14159"));
    // Precision 6 gives a number 6 characters wide, point included: 3.14159 is cut to two decimals
    // and filled to "003.14". The two blanks fill the rest of the buffer.
    EXPECT_EQ(Held(numeric, 8), "003.14  ");
    EXPECT_EQ(numeric.GetLength(), 6);

    // A DECIMAL is rewritten only below a precision of 15.
    OdbcColumnValue decimal(Described(kSqlDecimal, 14, 2), 0);
    ASSERT_TRUE(decimal.SetText("1.5"));
    // Again the width is the precision: 11 digits, the point and 2 decimals make 14.
    EXPECT_EQ(Held(decimal, decimal.GetLength()), "00000000001.50");
    OdbcColumnValue wideDecimal(Described(kSqlDecimal, 15, 2), 0);
    ASSERT_TRUE(wideDecimal.SetText("1.5"));
    EXPECT_EQ(Held(wideDecimal, wideDecimal.GetLength()), "1.5");

    // Wide precisions and huge values are cut to the buffer, never written past it.
    OdbcColumnValue wide(Described(kSqlNumeric, 38, 4), 0);
    ASSERT_TRUE(wide.SetText("1e300"));
    // 1e300 has 301 digits before the point; 40 characters are kept, two more than the precision
    // of 38.
    EXPECT_EQ(wide.GetLength(), 40);
    // A text that is not wholly a number is none.
    for (const char* text : {"", "12abc", "1,5", "nan"}) {
        EXPECT_FALSE(wide.SetText(text)) << text;
        // Each refused text leaves the value null, even the first, which follows a number that was
        // held.
        EXPECT_TRUE(wide.IsNull()) << text;
    }
}

TEST(OdbcColumnValue, DatesAndTimesConvertByTheirDigitGroups) {
    OdbcColumnValue time(Described(kSqlTime, 0), 0);
    ASSERT_TRUE(time.SetTime({7, 5, 9}));
    EXPECT_EQ(Text(time), "07:05:09");
    // The length is that of the time structure, three parts of 16 bits, not of its text.
    EXPECT_EQ(time.GetLength(), 6);
    // The digits are taken in pairs from the right: 183042 is 18, 30 and 42.
    ASSERT_TRUE(time.SetLong(183042));
    EXPECT_EQ(Text(time), "18:30:42");
    // A group of zeros is a number of its own; a nine is a digit like the others.
    ASSERT_TRUE(time.SetText("9:00:59"));
    EXPECT_EQ(Text(time), "09:00:59");

    OdbcColumnValue character(Described(kSqlChar, 10), 0);
    ASSERT_TRUE(character.SetTime({7, 5, 9}));
    // In a character column the parts of a time are joined by points, not by colons.
    EXPECT_EQ(Held(character, 8), "07.05.09");

    OdbcColumnValue date(Described(kSqlDate, 0), 0);
    // 20240105 is 2024 * 10000 + 1 * 100 + 5, and GetLong below builds the same number again.
    ASSERT_TRUE(date.SetLong(20240105));
    DateStruct read;
    ASSERT_TRUE(date.GetDate(read));
    EXPECT_EQ(read.year, 2024);
    EXPECT_EQ(read.month, 1);
    EXPECT_EQ(read.day, 5);
    int32_t number = 0;
    ASSERT_TRUE(date.GetLong(number));
    EXPECT_EQ(number, 20240105);

    ASSERT_TRUE(date.SetText("2024-1-5"));
    EXPECT_EQ(Text(date), "2024-01-05");
    // A text that is no date is none, never the date of its digits or 0000-00-00.
    for (const char* text : {"x", "2024-02-30", "31.12.2024", "-0-05-01"}) {
        EXPECT_FALSE(date.SetText(text)) << text;
        EXPECT_TRUE(date.IsNull()) << text;
    }
}

// A date keeps no time of day and a time no date: a time stamp gives a date only at midnight
// and never a time.
TEST(OdbcColumnValue, DateAndTimePartsComeOnlyFromTypesThatHoldThem) {
    OdbcColumnValue stamp(Described(kSqlTimestamp, 26), 0);
    ASSERT_TRUE(stamp.SetTimestamp({2024, 2, 3, 4, 5, 6, 0}));
    DateStruct date;
    TimeStruct time;
    // At 04:05:06 a date would lose the time of day, so it is refused; the same day at midnight is
    // taken below.
    EXPECT_FALSE(stamp.GetDate(date));
    EXPECT_FALSE(stamp.GetTime(time));
    ASSERT_TRUE(stamp.SetTimestamp({2024, 2, 3, 0, 0, 0, 0}));
    ASSERT_TRUE(stamp.GetDate(date));
    EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 20240203);
    EXPECT_FALSE(stamp.GetTime(time));

    OdbcColumnValue onlyTime(Described(kSqlTime, 0), 0);
    ASSERT_TRUE(onlyTime.SetTime({7, 5, 9}));
    // The ones are there to show that a refused getter sets its result to zeros and does not leave
    // the old parts; onlyTime and onlyDate are both checked this way.
    date = {1, 1, 1};
    EXPECT_FALSE(onlyTime.GetDate(date));
    EXPECT_EQ(date.year + date.month + date.day, 0);
    ASSERT_TRUE(onlyTime.GetTime(time));
    EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 70509);

    OdbcColumnValue onlyDate(Described(kSqlDate, 0), 0);
    ASSERT_TRUE(onlyDate.SetDate({2024, 1, 5}));
    time = {1, 1, 1};
    EXPECT_FALSE(onlyDate.GetTime(time));
    EXPECT_EQ(time.hour + time.minute + time.second, 0);
}

TEST(OdbcColumnValue, TimestampTextGivesTheFractionInMicroseconds) {
    OdbcColumnValue stamp(Described(kSqlTimestamp, 26), 0);
    ASSERT_TRUE(stamp.SetText("2024-02-03 04:05:06.123456789"));
    EXPECT_EQ(Text(stamp), "2024-02-03-04:05:06.123456789");
    ASSERT_TRUE(stamp.SetText("2024-02-03 10:20:30.25"));
    // The fraction is written with nine digits, so it counts billionths of a second: .25 becomes
    // 250000000.
    EXPECT_EQ(Text(stamp), "2024-02-03-10:20:30.250000000");

    OdbcColumnValue character(Described(kSqlChar, 30), 0);
    ASSERT_TRUE(character.SetTimestamp({2024, 2, 3, 4, 5, 6, 123456789}));
    // A character column gets a blank after the date, points in the time and only six digits of
    // the fraction: 123456789 is cut to 123456.
    EXPECT_EQ(Text(character), "2024-02-03 04.05.06.123456");
}

TEST(OdbcColumnValue, NullAndUnsupportedConversionsAnswerFalse) {
    OdbcColumnValue value(Described(kSqlInteger, 0), 0);
    value.SetNull();
    // The variables start with values of their own, so that the checks can tell a cleared result
    // from one left as it was.
    TextString text("stale");
    int32_t number = 7;
    double real = 7;
    DateStruct date{1, 1, 1};
    EXPECT_FALSE(value.GetText(text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(value.GetLong(number));
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(value.GetDouble(real));
    EXPECT_FALSE(value.GetDate(date));
    EXPECT_EQ(date.year, 0);

    OdbcColumnValue binary(Described(kSqlBinary, 4), 0);
    EXPECT_FALSE(binary.SetLong(5));
    EXPECT_TRUE(binary.IsNull());
    OdbcColumnValue stamp(Described(kSqlTimestamp, 26), 0);
    // Unlike a date or time column, a time stamp takes no whole number.
    EXPECT_FALSE(stamp.SetLong(5));
    EXPECT_TRUE(stamp.IsNull());
}

TEST(OdbcColumnValue, NumbersHaveTheEngineTextForm) {
    OdbcColumnValue real(Described(kSqlDouble, 0), 0);
    ASSERT_TRUE(real.SetDouble(2.5));
    EXPECT_EQ(Text(real), "2.5");
    ASSERT_TRUE(real.SetDouble(5));
    // A floating number without decimals keeps its point in the text.
    EXPECT_EQ(Text(real), "5.");
    int32_t number = 0;
    ASSERT_TRUE(real.SetDouble(-7.9));
    ASSERT_TRUE(real.GetLong(number));
    // The decimals are cut towards zero; rounding down would give -8.
    EXPECT_EQ(number, -7);

    OdbcColumnValue character(Described(kSqlChar, 12), 0);
    ASSERT_TRUE(character.SetDouble(0.1));
    EXPECT_EQ(Text(character), "0.1");
    // Decimal columns travel as text; a floating field still takes their number.
    OdbcColumnValue decimal(Described(kSqlDecimal, 6, 2), 0);
    ASSERT_TRUE(decimal.SetText("-3.25"));
    double fetched = 0;
    ASSERT_TRUE(decimal.GetDouble(fetched));
    EXPECT_DOUBLE_EQ(fetched, -3.25);
}

// Each setter stores into the column's own C type; each getter reads it back as text, whole
// number and floating number.
TEST(OdbcColumnValue, SettersAndGettersConvertBetweenTheColumnTypes) {
    const DateStruct date{2024, 2, 3};
    const TimeStruct time{4, 5, 6};
    const TimestampStruct stamp{2024, 2, 3, 4, 5, 6, 0};
    // A case names the column's type, the setter, and what the value then reads as text, whole
    // number and floating number. A date counts as 20240203 and a time as 40506, which is 4 *
    // 10000 + 5 * 100 + 6. From a text GetLong takes the leading digits, so "2024-02-03" gives
    // 2024, while GetDouble finds no number in it and the case expects 0.
    const struct {
        int sqlType;
        std::function<bool(OdbcColumnValue&)> set;
        const char* text;
        int32_t number;
        double real;
    } cases[] = {
        {kSqlSmallint, [](auto& v) { return v.SetLong(-1234); }, "-1234", -1234, -1234},
        {kSqlReal, [](auto& v) { return v.SetLong(3); }, "3.", 3, 3},
        {kSqlReal, [](auto& v) { return v.SetDouble(-2.5); }, "-2.5", -2, -2.5},
        {kSqlBit, [](auto& v) { return v.SetLong(1); }, "1", 1, 1},
        {kSqlDouble, [](auto& v) { return v.SetLong(7); }, "7.", 7, 7},
        {kSqlInteger, [](auto& v) { return v.SetDouble(-7.9); }, "-7", -7, -7},
        {kSqlChar, [](auto& v) { return v.SetLong(-5); }, "-5", -5, -5},
        // A text column is a real number only when the text is wholly one.
        {kSqlChar, [](auto& v) { return v.SetText("42abc"); }, "42abc", 42, 0},
        {kSqlChar, [](auto& v) { return v.SetText(" 4.5 "); }, " 4.5 ", 4, 4.5},
        {kSqlChar, [&](auto& v) { return v.SetDate(date); }, "2024-02-03", 2024, 0},
        {kSqlChar, [&](auto& v) { return v.SetTime(time); }, "04.05.06", 4, 0},
        {kSqlInteger, [&](auto& v) { return v.SetDate(date); }, "20240203", 20240203, 20240203},
        {kSqlDouble, [&](auto& v) { return v.SetTime(time); }, "40506.", 40506, 40506},
        {kSqlTime, [&](auto& v) { return v.SetTime(time); }, "04:05:06", 40506, 40506},
        {kSqlDate, [&](auto& v) { return v.SetTime(time); }, "0000-00-00", 0, 0},
        {kSqlTime, [&](auto& v) { return v.SetDate(date); }, "00:00:00", 0, 0},
        {kSqlDate, [&](auto& v) { return v.SetDouble(20240203.9); }, "2024-02-03", 20240203,
         20240203},
        {kSqlTimestamp, [&](auto& v) { return v.SetDate(date); }, "2024-02-03-00:00:00.000000000",
         0, 0},
        {kSqlTimestamp, [&](auto& v) { return v.SetTime(time); }, "0000-00-00-04:05:06.000000000",
         0, 0},
        {kSqlDate, [&](auto& v) { return v.SetTimestamp(stamp); }, "2024-02-03", 20240203,
         20240203},
        {kSqlTime, [&](auto& v) { return v.SetTimestamp(stamp); }, "04:05:06", 40506, 40506},
    };
    for (const auto& c : cases) {
        OdbcColumnValue value(Described(c.sqlType, 12), 0);
        ASSERT_TRUE(c.set(value)) << c.text;
        int32_t number = 0;
        double real = 0;
        EXPECT_EQ(Text(value), c.text);
        // The answers of GetLong and GetDouble are not checked, as some cases, such as the time
        // stamps, have no number; there the 0 is what counts.
        value.GetLong(number);
        EXPECT_EQ(number, c.number) << c.text;
        value.GetDouble(real);
        EXPECT_DOUBLE_EQ(real, c.real) << c.text;
    }

    // A value that the column's type cannot take, or not whole, leaves the column null.
    const struct {
        int sqlType;
        std::function<bool(OdbcColumnValue&)> set;
    } refused[] = {
        {kSqlBinary, [](auto& v) { return v.SetDouble(1.5); }},
        {kSqlSmallint, [&](auto& v) { return v.SetDate(date); }},
        {kSqlBit, [&](auto& v) { return v.SetTime(time); }},
        {kSqlInteger, [&](auto& v) { return v.SetTimestamp(stamp); }},
        {kSqlSmallint, [](auto& v) { return v.SetLong(70000); }},
        {kSqlTinyint, [](auto& v) { return v.SetLong(300); }},
        {kSqlTinyint, [](auto& v) { return v.SetLong(-1); }},
        {kSqlInteger, [](auto& v) { return v.SetDouble(1e12); }},
        {kSqlInteger, [](auto& v) { return v.SetDouble(std::nan("")); }},
        {kSqlSmallint, [](auto& v) { return v.SetText("3.75"); }},
        {kSqlInteger, [](auto& v) { return v.SetText("5000000000"); }},
        {kSqlReal, [](auto& v) { return v.SetText("1e39"); }},
        {kSqlDouble, [](auto& v) { return v.SetText("1e400"); }},
        {kSqlDate, [](auto& v) { return v.SetText("70000-01-01"); }},
        {kSqlTime, [](auto& v) { return v.SetText("65537:00:00"); }},
    };
    // Most numbers here miss the type's range: 70000 is above 32767, 300 and -1 lie outside 0 to
    // 255, and 1e39 is above the largest float, about 3.4e38. Cut to 16 bits, the year 70000 would
    // become 4464 and the hour 65537 would become 1.
    for (const auto& r : refused) {
        OdbcColumnValue value(Described(r.sqlType, 4), 0);
        // The 0 makes the column hold a value first, so that the null below can only come from the
        // refused setter. A binary column takes no number and is let through.
        ASSERT_TRUE(value.SetLong(0) || r.sqlType == kSqlBinary);
        EXPECT_FALSE(r.set(value)) << r.sqlType;
        EXPECT_TRUE(value.IsNull()) << r.sqlType;
    }
}

TEST(OdbcColumnValue, FetchedLengthsBeyondTheBufferAreClampedAfterAWholeCharacter) {
    OdbcColumnValue value(Described(kSqlVarchar, 1), 4);
    // The text has five bytes, 61 C3 A9 C3 A9, and the buffer holds four, so the last one held is
    // the first half of a character.
    const std::string held = "a\u00e9\u00e9";  // what fits of it: "a", an e acute, a half
    std::copy_n(held.begin(), 4, static_cast<char*>(value.GetData()));
    *value.GetLengthPointer() = 3;
    EXPECT_FALSE(value.ClampFetchedLength());
    *value.GetLengthPointer() = 5;
    // A length of 5 is more than the 4 bytes held. Cutting at 4 would leave half a character, so
    // the length goes back to 3 and the answer is true.
    EXPECT_TRUE(value.ClampFetchedLength());
    EXPECT_EQ(value.GetLength(), 3);
    EXPECT_EQ(Text(value), "a\u00e9");
    *value.GetLengthPointer() = -4;  // the driver knows no total length
    // With no total length given, the buffer is taken as full and cut after its last whole
    // character, again at 3.
    EXPECT_TRUE(value.ClampFetchedLength());
    EXPECT_EQ(value.GetLength(), 3);
    *value.GetLengthPointer() = OdbcColumnValue::kNullLength;
    // The null length is negative too, but it marks a null and is no sign of a cut.
    EXPECT_FALSE(value.ClampFetchedLength());
    EXPECT_TRUE(value.IsNull());
}

// The text is rewritten in place and keeps its length. The minus goes to the front, blanks and a
// plus before the digits become zeros, and a point at the end is dropped by moving the digits
// right: "12." becomes "012".
TEST(OdbcColumnValue, DecimalTextsAreNormalised) {
    const struct {
        const char* fetched;
        const char* normalised;
    } cases[] = {
        {"  -12.5", "-0012.5"}, {"+7", "07"}, {"12.", "012"}, {"  -3.50", "-003.50"},
        {"3.50", "3.50"},       {"-1", "-1"}, {" ", "0"},
    };
    for (const auto& c : cases) {
        std::string text = c.fetched;
        OdbcColumnValue::NormaliseDecimalText(text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(text, c.normalised) << c.fetched;
    }
}

}  // namespace
