#pragma once

#include <sql.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/OdbcHeldText.h"
#include "programs/mornik/DbColumnInfo.h"

namespace mornik {

struct DbDate {
    int16_t year = 0;
    int16_t month = 0;
    int16_t day = 0;
};

struct DbTime {
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
};

struct DbTimestamp {
    DbDate date;
    DbTime time;
    uint32_t fraction = 0;  // nanoseconds
};

// A buffer bound to a result column or to a parameter marker, with its length indicator
// (SQL_NULL_DATA for a NULL value, else the number of value bytes).
class DbColumn {
public:
    enum class Use { ResultColumn, Parameter };

    DbColumn(const DbColumnInfo& description, Use use);

    const DbColumnInfo& Info() const { return info; }
    int32_t Number() const { return info.number; }

    // The buffer and its length as announced to the driver (a NUL's room included).
    SQLPOINTER Buffer() { return block.data(); }
    SQLLEN AnnouncedLength() const { return announcedLength; }
    SQLLEN* IndicatorPointer() { return &indicator; }
    SQLLEN Indicator() const { return indicator; }
    bool IsNull() const { return indicator == SQL_NULL_DATA; }
    void SetNull() { indicator = SQL_NULL_DATA; }

    // Before a fetch: blanks for character buffers, zero bytes for all others.
    void ClearValue();
    // After a fetch: a value longer than the buffer, which the driver cut, keeps the bytes the
    // buffer holds, for text only its whole characters; true when it was cut. A driver that
    // does not know the whole length tells the cut by SQL_NO_TOTAL.
    bool LimitLength();
    // A number that arrives as text (NUMERIC, DECIMAL, an integer) or binary data: cut, it would
    // be another value.
    bool MustNotBeCut() const;

    // Readers of the current value; each gives a cleared output and false for NULL, and false
    // for a value the output cannot hold whole: a text that is not wholly a number, a number
    // beyond the output's range (a DOUBLE is cut toward zero to a whole number).
    bool ToText(std::string& text) const;
    bool ToLong(int32_t& value) const;
    bool ToShort(int16_t& value) const;
    bool ToDouble(double& value) const;
    bool ToDate(DbDate& date) const;
    bool ToTime(DbTime& time) const;
    // Reads a date, time or time stamp that comes as text (a result column's) as its type.
    bool ToTimestamp(DbTimestamp& timestamp) const;
    // The type of a result column of a typed SQL type that comes as its text; None for the
    // others.
    platform::OdbcHeldKind HeldKind() const;

    // Stores a parameter value read from the text. False, and the parameter NULL rather than
    // another value, when the C type takes no text, a text is longer than the buffer, the text
    // of a numeric parameter is not wholly a number (blanks around it aside) or its number is
    // beyond its type's range, a number for a NUMERIC or DECIMAL parameter does not fit its
    // buffer, precision or scale, or the text of a date or time is no date or time.
    bool SetFromText(std::string_view text);

    // Turns a time stamp parameter into its text (platform::OdbcTimestampText) of the SQL text
    // type, for a data source that keeps the time stamp as the text it is given.
    void WriteTimestampAsText(int16_t textType);

    // Rewrites a fetched DECIMAL text as NormalizeDecimalText says.
    void NormalizeDecimal();

private:
    template <typename T>
    T Stored() const;
    template <typename T>
    void Store(const T& value);
    std::string_view StoredText() const;
    // The text of a DATE, TIME or TIMESTAMP result column read as its type; false for a text
    // that does not read so.
    bool ReadHeldDateTime(DbTimestamp& timestamp) const;
    // The value of a numeric, date or time buffer as a number (a date as yyyymmdd, a time as
    // hhmmss); none for the other C types.
    std::optional<double> StoredNumber() const;
    // Makes the parameter NULL; false.
    bool Refuse();
    bool SetTextValue(std::string_view text);
    template <typename T>
    bool SetInteger(std::string_view text);
    template <typename T>
    bool SetFloatingPoint(std::string_view text);
    bool SetNumericText(std::string_view text);

    DbColumnInfo info;
    std::vector<char> block;
    SQLLEN announcedLength = 0;
    SQLLEN indicator = 0;
};

// The text of a column that may be missing: empty for none and for NULL.
std::string TextOf(const DbColumn* column);

}  // namespace mornik
