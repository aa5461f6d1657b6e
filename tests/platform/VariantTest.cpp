/*
 * Checks Variant conversions, OLE dates and GUID text against fixed expectations. The conversion
 * table is data: each row goes through ConvertTo, and on success the result and the expected value
 * are both turned into text and compared, so the conversion to String underlies every successful
 * row. Date values in the table are built with OleDate::FromParts, which the OleDate tests pin
 * down separately with literal day numbers.
 */
#include "platform/dispatch/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/Guid.h"
#include "platform/dispatch/OleDate.h"

using namespace platform;

namespace {

// Rows that expect a failure leave expected empty, as it is then not looked at.
struct Conversion {
    Variant from;
    VarType to;
    HRESULT result;
    Variant expected;  // compared by its text when the conversion succeeds
};

std::string Text(const Variant& value) {
    Variant text;
    return Succeeded(value.ConvertTo(VarType::String, text)) ? text.AsString() : "<none>";
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; parts that are
// refused fail the test, which still runs on.
double Date(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0) {
    double date = 0;
    EXPECT_TRUE(OleDate::FromParts({y, mo, d, h, mi, s}, date));
    return date;
}

}  // namespace

TEST(VariantTest, ConvertsAsAutomationDoesWithoutFlags) {
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Range is
    // judged after rounding, so 2147483647.4 still fits an I4 while 3000000000 overflows. True is
    // -1 both as a number and as text, and text for Bool may be a word or a number, but not "yes".
    const std::vector<Conversion> table = {
        {Variant(42), VarType::String, S_OK, Variant("42")},
        {Variant(-7), VarType::String, S_OK, Variant("-7")},
        {Variant(0.1), VarType::String, S_OK, Variant("0.1")},
        {Variant(1e20), VarType::String, S_OK, Variant("1E+20")},
        {Variant(true), VarType::String, S_OK, Variant("-1")},
        {Variant(), VarType::String, S_OK, Variant("")},
        {Variant::FromDate(Date(2002, 6, 28, 13, 32, 8)), VarType::String, S_OK,
         Variant("2002-06-28 13:32:08")},
        {Variant(" 42 "), VarType::I4, S_OK, Variant(42)},
        {Variant("2.5"), VarType::I4, S_OK, Variant(2)},
        {Variant("3.5"), VarType::I4, S_OK, Variant(4)},
        {Variant(-2.5), VarType::I4, S_OK, Variant(-2)},
        {Variant(true), VarType::I4, S_OK, Variant(-1)},
        {Variant("abc"), VarType::I4, DISP_E_TYPEMISMATCH, {}},
        {Variant(""), VarType::I4, DISP_E_TYPEMISMATCH, {}},
        {Variant("3000000000"), VarType::I4, DISP_E_OVERFLOW, {}},
        {Variant(2147483647.4), VarType::I4, S_OK, Variant(2147483647)},
        {Variant("1e3"), VarType::R8, S_OK, Variant(1000.0)},
        {Variant("TRUE"), VarType::Bool, S_OK, Variant(true)},
        {Variant("false"), VarType::Bool, S_OK, Variant(false)},
        {Variant("0"), VarType::Bool, S_OK, Variant(false)},
        {Variant("2"), VarType::Bool, S_OK, Variant(true)},
        {Variant("yes"), VarType::Bool, DISP_E_TYPEMISMATCH, {}},
        {Variant("2002-06-28"), VarType::Date, S_OK, Variant::FromDate(Date(2002, 6, 28))},
        {Variant("2002-06-28 13:32"), VarType::Date, S_OK,
         Variant::FromDate(Date(2002, 6, 28, 13, 32))},
        {Variant("2002-02-30"), VarType::Date, DISP_E_TYPEMISMATCH, {}},
        {Variant(1e9), VarType::Date, DISP_E_OVERFLOW, {}},
        {Variant::FromError(E_FAIL), VarType::I4, DISP_E_TYPEMISMATCH, {}},
        {Variant(Ref<Dispatch>()), VarType::String, DISP_E_TYPEMISMATCH, {}},
        {Variant("x"), VarType::Dispatch, DISP_E_TYPEMISMATCH, {}},
    };
    for (const Conversion& c : table) {
        SCOPED_TRACE(Text(c.from) + " to type " + std::to_string(int(c.to)));
        Variant converted;
        ASSERT_EQ(c.from.ConvertTo(c.to, converted), c.result);
        if (c.result == S_OK) {
            // The type is checked as well because text alone cannot tell an I4 of 1000 from an R8
            // of 1000.
            EXPECT_EQ(converted.Type(), c.to);
            EXPECT_EQ(Text(converted), Text(c.expected));
        }
    }
}

TEST(VariantTest, FailedChangeLeavesTheValueAlone) {
    Variant value("not a number");
    // ChangeType converts in place, so a failure must keep both the old type and the old text; the
    // second attempt starts from the same string.
    EXPECT_EQ(value.ChangeType(VarType::I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(value.AsString(), "not a number");
    EXPECT_EQ(value.ChangeType(VarType::R8), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Variant("12").ChangeType(VarType::R8), S_OK);
}

TEST(VariantTest, MissingArgumentIsAnErrorValue) {
    EXPECT_TRUE(Variant::Missing().IsMissing());
    EXPECT_EQ(Variant::Missing().Type(), VarType::Error);
    // A missing argument has the Error type, but so has E_FAIL; the type alone does not identify
    // it, and an empty Variant is not missing either.
    EXPECT_FALSE(Variant::FromError(E_FAIL).IsMissing());
    EXPECT_FALSE(Variant().IsMissing());
}

TEST(OleDateTest, CountsDaysFrom1899AndKeepsTheTimePositive) {
    EXPECT_EQ(Date(1899, 12, 30), 0.0);
    EXPECT_EQ(Date(1900, 1, 1), 2.0);
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, whatever the
    // sign. One day back at 06:00 is therefore -1 with 6/24 = 0.25 appended, -1.25 and not -0.75.
    EXPECT_EQ(Date(1899, 12, 29, 6), -1.25);
    EXPECT_EQ(Date(2000, 1, 1, 12), 36526.5);

    for (double date : {-1.25, 36526.5, Date(2024, 2, 29, 23, 59, 59), Date(100, 1, 1)}) {
        DateParts parts;
        ASSERT_TRUE(OleDate::ToParts(date, parts));
        double back = 0;
        ASSERT_TRUE(OleDate::FromParts(parts, back));
        // Exact equality is intended: a date on a whole second must survive the round trip without
        // drift.
        EXPECT_EQ(back, date);
    }
    DateParts parts;
    ASSERT_TRUE(OleDate::ToParts(-1.25, parts));
    EXPECT_EQ(parts, (DateParts{1899, 12, 29, 6, 0, 0}));
}

TEST(OleDateTest, RejectsDatesOutsideTheCalendar) {
    double date = 0;
    EXPECT_FALSE(OleDate::FromParts({2023, 2, 29, 0, 0, 0}, date));
    // Year 99 is refused, while the round trip above accepts 1 January 100.
    EXPECT_FALSE(OleDate::FromParts({99, 12, 31, 0, 0, 0}, date));
    EXPECT_FALSE(OleDate::FromParts({2000, 13, 1, 0, 0, 0}, date));
    EXPECT_FALSE(OleDate::FromParts({2000, 1, 1, 24, 0, 0}, date));
    DateParts parts;
    // 3e6 days lead past the year 10000, and -7e5 days to before the year 1.
    EXPECT_FALSE(OleDate::ToParts(3e6, parts));
    EXPECT_FALSE(OleDate::ToParts(-7e5, parts));
}

TEST(GuidTest, ReadsAndWritesTheRegistryForm) {
    const auto guid = Guid::Parse("{3b046df0-8B1F-4ea1-8cd4-7504AA4CB114}");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->data1, 0x3B046DF0u);
    EXPECT_EQ(guid->data4[7], 0x14);
    // Parsing takes either letter case, writing gives upper case.
    EXPECT_EQ(guid->ToString(), "{3B046DF0-8B1F-4EA1-8CD4-7504AA4CB114}");
    EXPECT_EQ(IID_IDispatch.ToString(), "{00020400-0000-0000-C000-000000000046}");
    // In turn: empty, no braces, one digit short, an underscore for the last hyphen, and a letter
    // that is not a hex digit.
    for (const char* bad :
         {"", "3B046DF0-8B1F-4EA1-8CD4-7504AA4CB114", "{3B046DF0-8B1F-4EA1-8CD4-7504AA4CB11}",
          "{3B046DF0-8B1F-4EA1-8CD4_7504AA4CB114}", "{3B046DF0-8B1F-4EA1-8CD4-7504AA4CB11G}"}) {
        EXPECT_FALSE(Guid::Parse(bad)) << bad;
    }
}
