#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "platform/odbc/OdbcHeldText.h"

// The driver's C type codes of bound buffers.
enum OdbcCType : int {
    kNoCType = 0,
    kCChar = 1,
    kCLong = 4,
    kCShort = 5,
    kCFloat = 7,
    kCDouble = 8,
    kCDate = 9,
    kCTime = 10,
    kCTimestamp = 11,
    kCBinary = -2,
    kCBit = -7,
    kCTinyint = -6,
};

// The driver's SQL type codes.
enum OdbcSqlType : int {
    kSqlChar = 1,
    kSqlNumeric = 2,
    kSqlDecimal = 3,
    kSqlInteger = 4,
    kSqlSmallint = 5,
    kSqlFloat = 6,
    kSqlReal = 7,
    kSqlDouble = 8,
    kSqlDate = 9,
    kSqlTime = 10,
    kSqlTimestamp = 11,
    kSqlVarchar = 12,
    kSqlLongvarchar = -1,
    kSqlBinary = -2,
    kSqlVarbinary = -3,
    kSqlLongvarbinary = -4,
    kSqlBigint = -5,
    kSqlTinyint = -6,
    kSqlBit = -7,
    kSqlWchar = -8,
    kSqlWvarchar = -9,
    kSqlWlongvarchar = -10,
    kSqlGuid = -11,
    kSqlTypeDate = 91,
    kSqlTypeTime = 92,
    kSqlTypeTimestamp = 93,
};

// The description of a result column or a parameter.
struct OdbcColumnInfo {
    int number = 0;
    TextString name;
    int sqlType = 0;
    int32_t precision = 0;
    int scale = 0;
    bool nullable = false;
    int32_t bufferLength = 0;
    int cType = kNoCType;

    // Sets the C type and buffer length that hold values of the SQL type; false (and no C
    // type) for a type without one. Text has room for UTF-8, four bytes per character of the
    // precision, and binary values for the maximum data length whatever their precision.
    bool DeriveCType();
    // The same for a result column, read whole whatever the column holds: a database may keep
    // more than the declared type (SQLite keeps 5000000000 or 3.75 in an INTEGER column and any
    // text in a DATE), and a driver's conversion to a C type would change it. So the integer
    // types and BIT, the floating-point types, DATE, TIME and TIMESTAMP come as their text
    // (platform/odbc/OdbcHeldText.h), which the getters read as the type.
    bool DeriveResultCType();
    // CHAR, VARCHAR and LONGVARCHAR: the buffer keeps a byte for the terminator.
    bool IsCharacterSqlType() const;
    // NUMERIC, DECIMAL, the integer and floating-point types and BIT when their values come as
    // text: a cut one would be another number.
    bool IsNumberAsText() const;
    // The type of a result column of a typed SQL type that comes as its text; None for the
    // others.
    platform::OdbcHeldKind HeldKind() const;
};
