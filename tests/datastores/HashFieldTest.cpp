/*
 * Checks how a HashField takes in texts, numbers, dates and times, and how it gives them back. The
 * tests build fields through MakeField, call a setter and compare what TextOf, a typed getter or
 * the raw bytes then show. Setters and getters report a refusal by returning false, so the tests
 * look at both the result and the value left behind. No field is shared between tests, but inside
 * a test one field often carries its value from step to step, so the order of statements matters
 * there.
 */
#include "datastores/hashfile/HashField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "datastores/hashfile/FieldText.h"

namespace {

// Callers vary the type, the number format and the translation pair, while the other constructor
// arguments stay fixed. The field starts out null, which the refusal tests rely on when they
// expect IsNull after a first SetText that fails.
HashField MakeField(int type, const char* numberFormat = "", const char* from = "",
                    const char* to = "") {
    return HashField("f", type, numberFormat, false, 1, from, to, false);
}

// The text is read into one that holds something already: every type replaces it whole.
std::string TextOf(const HashField& field) {
    TextString text;
    text.Assign("stale");
    field.GetText(text);
    // Built from the reported length and not from a terminator, so a wrong length or leftover
    // characters of the old text would show up in the comparison.
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

TEST(HashFieldTest, NumberFormatsFromTheirShortForms) {
    // A width above 100 becomes 100, and a text without a width gives no format at all. Decimals
    // may equal the width, but when they exceed it they become the width less one, never below
    // zero: 5.9 gives 5.4, and 00.3 gives 00.0.
    const struct {
        const char* given;
        const char* format;
    } cases[] = {{"10.2", "%10.2lf"},   {"+08.3", "%+08.3lf"}, {"5.9", "%5.4lf"},
                 {"5.5", "%5.5lf"},     {"  12", "%12lf"},     {".2", ""},
                 {"999.2", "%100.2lf"}, {"00.3", "%00.0lf"}};
    for (const auto& c : cases) {
        EXPECT_EQ(BuildNumberFormat(c.given), c.format) << c.given;
    }
    // The widest format on the largest number keeps every character it prints: the sign, 309
    // digits, the point and 100 decimals.
    TextString out;
    ApplyNumberFormat(BuildNumberFormat("100.100"), -std::numeric_limits<double>::max(), out);
    ASSERT_EQ(out.GetLength(), 411);
    EXPECT_EQ(std::string(out.GetText(), 11), "-1797693134");
    // Index 0 is the sign and indexes 1 to 309 are the digits, so 309 is the last digit before the
    // point. From there 1 digit, 1 point and 100 zeros make 102 characters.
    EXPECT_EQ(std::string(out.GetText() + 309, 102), "8." + std::string(100, '0'));
}

TEST(HashFieldTest, TextsBecomeValuesOfEachType) {
    // The cases mark what may differ between input and value. Leading white space is skipped, a
    // fraction of zeros still makes a whole number, and a tenth fraction digit is accepted when it
    // is 0. 9223372036854775800 would come back as another number if it went through a double.
    // Only the CHAR field loses trailing blanks; the BINARY field keeps them.
    const struct {
        int type;
        const char* text;
        const char* shown;
    } cases[] = {
        {kIntegerField, "\t\r 12 ", "12"},
        {kHugeField, "-9000000000", "-9000000000"},
        {kHugeField, "9223372036854775800", "9223372036854775800"},
        {kFloatField, " 2.5e1", "25"},
        {kIntegerField, "7.000", "7"},
        {kTimeField, "7", "07:00:00"},
        {kTimeField, "10:20", "10:20:00"},
        {kDateField, "2024/1/5", "2024-01-05"},
        {kDateField, "32767-12-31", "32767-12-31"},
        {kTimestampField, "2024-01-05 10:20:30.5", "2024-01-05-10:20:30.500000000"},
        {kTimestampField, "2024-01-05 10:20:30.000000005", "2024-01-05-10:20:30.000000005"},
        {kTimestampField, "2024-01-05 10:20:30.1234567890", "2024-01-05-10:20:30.123456789"},
        {kTimestampField, "2024-01-05 10:20:30", "2024-01-05-10:20:30.000000000"},
        {kTimestampField, "2024-01-05T10:20:30,25", "2024-01-05-10:20:30.250000000"},
        {kBinaryField, "ab  ", "ab  "},
        {kCharField, "ab \t ", "ab"},
    };
    for (const auto& c : cases) {
        HashField field = MakeField(c.type);
        EXPECT_TRUE(field.SetText(c.text));
        EXPECT_FALSE(field.IsNull());
        EXPECT_EQ(TextOf(field), c.shown) << HashFieldTypeName(c.type) << " " << c.text;
    }
}

// A number or time beyond what its field holds, a text that is not wholly one, or one its
// reading would change, is refused, never stored changed to fit: the field keeps its value,
// a null field stays null.
TEST(HashFieldTest, TextsBeyondTheFieldAreRefused) {
    // Several numbers are picked because cutting them to the field's width would give a plausible
    // value. In 16 bits 65537 becomes 1, a valid month or hour, and 70000 becomes 4464, a valid
    // year. In 32 bits -5000000000 becomes -705032704.
    const struct {
        int type;
        const char* text;
    } cases[] = {
        {kIntegerField, "2147483648"},
        {kIntegerField, "-5000000000"},
        {kHugeField, "99999999999999999999"},
        {kDateField, "70000-01-01"},
        {kDateField, "2001-65537-04"},
        {kTimeField, "65537:00:00"},
        {kTimestampField, "2024-01-05 10:20:30.1234567899"},
        // What atol or atof would cut or make up: decimals, exponents, no number, no double.
        {kIntegerField, "2E3"},
        {kIntegerField, "1.5"},
        {kIntegerField, "abc"},
        {kHugeField, "1E19"},
        {kHugeField, "-7.9"},
        {kFloatField, "1E400"},
        {kFloatField, "-x"},
        // A minus sign is a number's, never dropped; a time has no room for a fraction.
        {kDateField, "-5-01-01"},
        {kTimeField, "-1:00:00"},
        {kTimeField, "23:59:59.5"},
        {kTimestampField, "2024-01-05 -1:00:00"},
        // A text that starts with a number is not one; no date or time is read as another.
        {kIntegerField, "  12abc"},
        {kIntegerField, "1,000"},
        {kIntegerField, "0x10"},
        {kIntegerField, ""},
        {kHugeField, " "},
        {kFloatField, "  12abc"},
        {kFloatField, "nan"},
        {kDateField, "2024-02-30"},
        {kDateField, "2024-13-01"},
        {kDateField, "31.12.2024"},
        {kDateField, "x"},
        {kTimeField, "25:00:00"},
        {kTimeField, "-0:30:00"},
        {kTimestampField, "2024-01-05 10:20:30 . 25"},
    };
    for (const auto& c : cases) {
        // A new field for each case, so that the null expected below cannot be left over from an
        // earlier refusal.
        HashField field = MakeField(c.type);
        EXPECT_FALSE(field.SetText(c.text)) << HashFieldTypeName(c.type) << " " << c.text;
        EXPECT_TRUE(field.IsNull()) << HashFieldTypeName(c.type) << " " << c.text;
    }
    // The same rule for a field that already has a value: 2023 has no 29 February, so the leap day
    // of 2024 must still be there.
    HashField kept = MakeField(kDateField);
    ASSERT_TRUE(kept.SetText("2024-02-29"));
    EXPECT_FALSE(kept.SetText("2023-02-29"));
    EXPECT_EQ(TextOf(kept), "2024-02-29");
    // The accepted side of the limits: the largest 32-bit number, a time whose fraction is only
    // zeros and so loses nothing, and a timestamp with a hyphen before the time, which is the form
    // GetText itself writes.
    HashField integer = MakeField(kIntegerField);
    EXPECT_TRUE(integer.SetText("2147483647"));
    EXPECT_EQ(TextOf(integer), "2147483647");
    HashField time = MakeField(kTimeField);
    EXPECT_TRUE(time.SetText("23:59:59.000"));
    EXPECT_EQ(TextOf(time), "23:59:59");
    HashField stamp = MakeField(kTimestampField);
    EXPECT_TRUE(stamp.SetText("2024-01-05-10:20:30"));
    EXPECT_EQ(TextOf(stamp), "2024-01-05-10:20:30.000000000");
}

TEST(HashFieldTest, ConversionsThatDoNotApplyLeaveTheFieldNull) {
    HashField date = MakeField(kDateField);
    EXPECT_FALSE(date.SetInteger(5));
    EXPECT_TRUE(date.IsNull());
    HashField time = MakeField(kTimeField);
    EXPECT_FALSE(time.SetDate({2024, 1, 5}));
    EXPECT_TRUE(time.IsNull());
    int32_t value = 7;
    // A failed read may still change its output: here the null time field sets 7 to 0, while the
    // BINARY field below leaves 7 alone. Callers must go by the returned flag, not by the
    // variable.
    EXPECT_FALSE(time.GetInteger(value));
    EXPECT_EQ(value, 0);

    HashField binary = MakeField(kBinaryField);
    binary.SetText("abc");
    value = 7;
    // Three bytes are not the size of a 32-bit number, so there is nothing to read. SetInteger
    // below stores four bytes, and the same getter then succeeds.
    EXPECT_FALSE(binary.GetInteger(value));
    EXPECT_EQ(value, 7);
    binary.SetInteger(-2);
    EXPECT_TRUE(binary.GetInteger(value));
    EXPECT_EQ(value, -2);
}

TEST(HashFieldTest, TimesDatesAndStampsConvertIntoEachOther) {
    HashField stamp = MakeField(kTimestampField);
    // A time carries no date, so the date part of the timestamp is filled with zeros.
    stamp.SetTime({10, 20, 30});
    EXPECT_EQ(TextOf(stamp), "0000-00-00-10:20:30.000000000");
    stamp.SetText("2024-02-03 04:05:06");
    TimeStruct time;
    EXPECT_TRUE(stamp.GetTime(time));
    EXPECT_EQ(time.hour, 4);
    EXPECT_EQ(time.second, 6);
    HashField text = MakeField(kCharField);
    text.SetDate({2024, 2, 3});
    EXPECT_EQ(TextOf(text), "2024-02-03");
}

// A number no field of the type holds is refused without fault: the field keeps its value.
TEST(HashFieldTest, NumbersBeyondTheirRangeAreRefusedWithoutFault) {
    HashField integer = MakeField(kIntegerField);
    integer.SetInteger(5);
    EXPECT_FALSE(integer.SetDouble(1e300));
    EXPECT_FALSE(integer.SetDouble(std::nan("")));
    EXPECT_FALSE(integer.SetText("99999999999999999999999"));
    // The low 32 bits of this number are all zero, so a plain cast would store 0 in place of the 5
    // expected below.
    EXPECT_FALSE(integer.SetHuge(int64_t{1} << 32));
    EXPECT_EQ(TextOf(integer), "5");
    HashField huge = MakeField(kHugeField);
    EXPECT_TRUE(huge.SetDouble(-2.0));
    // A fraction is no whole number: refused, never cut.
    EXPECT_FALSE(huge.SetDouble(-2.9));
    EXPECT_FALSE(integer.SetDouble(1.5));
    EXPECT_EQ(TextOf(huge), "-2");
    EXPECT_EQ(TextOf(integer), "5");
    // The first value is 2 to the 63rd, one more than the largest 64-bit number. That largest
    // number has no exact double and rounds up to this one, so a check for greater than it would
    // let this value pass. NaN fails every ordered comparison, so it needs a check that does not
    // depend on one being true.
    for (const double beyond : {9223372036854775808.0, -1e300, std::nan("")}) {
        EXPECT_FALSE(huge.SetDouble(beyond)) << beyond;
    }
    EXPECT_FALSE(huge.SetText("-99999999999999999999999"));
    EXPECT_EQ(TextOf(huge), "-2");
}

TEST(HashFieldTest, TextFieldsFormatTranslateAndReplace) {
    HashField formatted = MakeField(kCharField, "8.2");
    // With a number format the text is read as a number and printed again, here rounded to two
    // decimals and padded to eight characters.
    formatted.SetText("3.14159");
    EXPECT_EQ(TextOf(formatted), "    3.14");
    formatted.SetInteger(7);
    EXPECT_EQ(TextOf(formatted), "    7.00");
    // A text that is no number would show a number it is not.
    EXPECT_FALSE(formatted.SetText("12abc"));
    EXPECT_EQ(TextOf(formatted), "    7.00");
    // A blank text is the exception to the refusal above: it is accepted and empties the field,
    // and is not shown as 0.00.
    EXPECT_TRUE(formatted.SetText(" "));
    EXPECT_EQ(TextOf(formatted), "");

    // Characters are paired by position: a becomes x, and b, which has no partner, is dropped.
    // With the trailing blanks cut, "cab  " ends as "cx".
    HashField translated = MakeField(kCharField, "", "ab", "x");
    translated.SetText("cab  ");
    EXPECT_EQ(TextOf(translated), "cx");

    HashField changed = MakeField(kCharField);
    // The search ignores case, so STREET matches Street, and the replacement goes in as written.
    // The change with an empty search text below has no effect.
    changed.AddChange("Street", "St.", false);
    changed.AddChange("", "ignored", false);
    changed.SetText("Main STREET  ");
    EXPECT_EQ(TextOf(changed), "Main St.");
    // Stored forms go in unchanged.
    changed.SetRaw("STREET  ", 8);
    EXPECT_EQ(TextOf(changed), "STREET  ");
}

// Two digits a byte, high half first and in memory order, so the strings show the byte order
// directly. The bytes are read as unsigned because a negative char would give a negative index
// into the digits.
std::string HexOf(const HashField& field) {
    std::string hex;
    const auto* bytes = static_cast<const unsigned char*>(field.GetRawData());
    for (int i = 0; i < field.GetRawLength(); ++i) {
        static const char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// A BINARY field holds the stored form of any value, little-endian, and gives a value back only
// from bytes of that value's size.
TEST(HashFieldTest, BinaryFieldsHoldTheStoredFormOfEveryValue) {
    // One field serves for every type in turn, so each setter must replace both the bytes and the
    // length of the value before it.
    HashField binary = MakeField(kBinaryField);
    int64_t huge = 0;
    double real = 0;
    TimeStruct time;
    DateStruct date;
    TimestampStruct stamp;

    ASSERT_TRUE(binary.SetHuge(-5));
    EXPECT_EQ(HexOf(binary), "FBFFFFFFFFFFFFFF");
    EXPECT_TRUE(binary.GetHuge(huge));
    EXPECT_EQ(huge, -5);
    ASSERT_TRUE(binary.SetDouble(2.5));
    // 2.5 is 0x4004000000000000 as a double, so with the low byte first the 04 and 40 come last.
    EXPECT_EQ(HexOf(binary), "0000000000000440");
    EXPECT_TRUE(binary.GetDouble(real));
    EXPECT_EQ(real, 2.5);
    ASSERT_TRUE(binary.SetTime({10, 20, 30}));
    EXPECT_EQ(HexOf(binary), "0A0014001E00");
    EXPECT_TRUE(binary.GetTime(time));
    EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 102030);
    ASSERT_TRUE(binary.SetDate({2021, 3, 4}));
    // Three 16-bit parts: 2021 is 0x07E5 and is stored as E5 07, then come the month and the day.
    EXPECT_EQ(HexOf(binary), "E50703000400");
    EXPECT_TRUE(binary.GetDate(date));
    EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 20210304);
    ASSERT_TRUE(binary.SetTimestamp({2022, 5, 6, 7, 8, 9, 10}));
    // Six 16-bit parts from year to second, then the fraction in 32 bits, 16 bytes in all.
    EXPECT_EQ(HexOf(binary),
              "E60705000600070008000900"
              "0A000000");
    EXPECT_TRUE(binary.GetTimestamp(stamp));
    EXPECT_EQ(stamp.year, 2022);
    EXPECT_EQ(stamp.second, 9);
    EXPECT_EQ(stamp.fraction, 10U);

    // Four bytes are no 64-bit number, time, date or timestamp.
    ASSERT_TRUE(binary.SetInteger(1));
    EXPECT_FALSE(binary.GetHuge(huge));
    EXPECT_FALSE(binary.GetDouble(real));
    EXPECT_FALSE(binary.GetTime(time));
    EXPECT_FALSE(binary.GetDate(date));
    EXPECT_FALSE(binary.GetTimestamp(stamp));
}

// A CHAR field takes every value as its text (through its number format when it has one) and
// reads each from the text's beginning.
TEST(HashFieldTest, TextFieldsTakeAndGiveEveryValue) {
    HashField text = MakeField(kCharField);
    HashField formatted = MakeField(kCharField, "6.1");
    // The width is a minimum, so the long number passes the six characters whole. 2.25 is exact in
    // binary and lies halfway between 2.2 and 2.3; it rounds to the even digit, 2.2. The time and
    // the timestamp are no numbers, so the format leaves them alone.
    const struct {
        std::function<bool(HashField&)> set;
        const char* plain;
        const char* withFormat;
    } cases[] = {
        {[](HashField& f) { return f.SetInteger(-42); }, "-42", " -42.0"},
        {[](HashField& f) { return f.SetHuge(-9000000000); }, "-9000000000", "-9000000000.0"},
        {[](HashField& f) { return f.SetDouble(2.25); }, "2.25", "   2.2"},
        {[](HashField& f) {
             return f.SetTime({1, 2, 3});
         },
         "01:02:03", "01:02:03"},
        {[](HashField& f) {
             return f.SetTimestamp({2024, 2, 3, 4, 5, 6, 0});
         },
         "2024-02-03-04:05:06.000000000", "2024-02-03-04:05:06.000000000"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.set(text));
        EXPECT_EQ(TextOf(text), c.plain);
        ASSERT_TRUE(c.set(formatted));
        EXPECT_EQ(TextOf(formatted), c.withFormat);
    }

    int32_t integer = 0;
    int64_t huge = 0;
    double real = 0;
    TimeStruct time;
    DateStruct date;
    TimestampStruct stamp;
    // Numbers as atol and atof read them; a number they would change is none.
    text.SetText("-9000000000 left");
    // Reading a number out of a CHAR field is looser than SetText on a number field: text after
    // the number is ignored. The range still counts, so the same text gives a 64-bit number but no
    // 32-bit one.
    EXPECT_TRUE(text.GetHuge(huge));
    EXPECT_EQ(huge, -9000000000);
    EXPECT_FALSE(text.GetInteger(integer));
    EXPECT_EQ(integer, 0);
    text.SetText("2.5e1x");
    EXPECT_TRUE(text.GetDouble(real));
    EXPECT_EQ(real, 25);
    text.SetText("2024-02-03");
    EXPECT_TRUE(text.GetDate(date));
    EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 20240203);
    text.SetText("2024-02-03 04:05:06");
    // A date must be the whole text, so a time after it makes GetDate fail, while GetTimestamp
    // accepts the same text.
    EXPECT_FALSE(text.GetDate(date));
    EXPECT_TRUE(text.GetTimestamp(stamp));
    EXPECT_EQ(stamp.hour * 10000 + stamp.minute * 100 + stamp.second, 40506);
    text.SetText("10:20");
    EXPECT_TRUE(text.GetTime(time));
    EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 102000);
}

TEST(HashFieldTest, StoredFormsHaveTheTypesSizes) {
    // Indexed by the type's number, with -1 for types whose length varies. The order must follow
    // the type constants, and a new type needs an entry here, or the loop reads past the array.
    const int sizes[] = {4, 8, -1, 8, 6, 6, 16, -1};
    for (int type = 0; type < kFieldTypeCount; ++type) {
        HashField field = MakeField(type);
        if (sizes[type] > 0) {
            EXPECT_EQ(field.GetRawLength(), sizes[type]) << HashFieldTypeName(type);
            EXPECT_FALSE(field.SetRaw("123", 3));
            // Unlike a refused SetText, a refused SetRaw does not leave a new field null, so a
            // caller cannot detect the failure through IsNull.
            EXPECT_FALSE(field.IsNull());
        } else {
            EXPECT_TRUE(field.SetRaw("123", 3));
            EXPECT_EQ(field.GetRawLength(), 3);
        }
    }
    HashField integer = MakeField(kIntegerField);
    integer.SetInteger(0x01020304);
    // Looks at the bytes themselves, since a number read back through GetInteger would not reveal
    // their order: the lowest byte, 04, must come first.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(integer.GetRawData()), 4),
              std::string("\x04\x03\x02\x01", 4));
}

}  // namespace
