#include "datastores/odbc/OdbcColumnInfo.h"

#include <algorithm>

#include "datastores/odbc/OdbcEnvironment.h"

namespace {

constexpr int32_t kGuidTextLength = 36;

}  // namespace

bool OdbcColumnInfo::DeriveCType() {
    switch (sqlType) {
        case kSqlChar:
        case kSqlVarchar:
        case kSqlLongvarchar:
        case kSqlWchar:
        case kSqlWvarchar:
        case kSqlWlongvarchar:
            cType = kCChar;
            bufferLength = precision;
            return true;
        case kSqlNumeric:
        case kSqlDecimal:
            cType = kCChar;
            bufferLength = precision + 2;
            return true;
        case kSqlInteger:
            cType = kCLong;
            bufferLength = 4;
            return true;
        case kSqlSmallint:
            cType = kCShort;
            bufferLength = 2;
            return true;
        case kSqlFloat:
        case kSqlDouble:
            cType = kCDouble;
            bufferLength = 8;
            return true;
        case kSqlReal:
            cType = kCFloat;
            bufferLength = 4;
            return true;
        case kSqlDate:
        case kSqlTypeDate:
            cType = kCDate;
            bufferLength = 6;
            return true;
        case kSqlTime:
        case kSqlTypeTime:
            cType = kCTime;
            bufferLength = 6;
            return true;
        case kSqlTimestamp:
        case kSqlTypeTimestamp:
            cType = kCTimestamp;
            bufferLength = 16;
            return true;
        case kSqlBit:
            cType = kCBit;
            bufferLength = 1;
            return true;
        case kSqlTinyint:
            cType = kCTinyint;
            bufferLength = 1;
            return true;
        case kSqlBigint:
            cType = kCChar;
            bufferLength = 20;
            return true;
        case kSqlGuid:
            // As its text "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
            cType = kCChar;
            bufferLength = std::max(precision, kGuidTextLength);
            return true;
        case kSqlVarbinary:
        case kSqlLongvarbinary:
            cType = kCBinary;
            bufferLength =
                precision < 1 ? OdbcEnvironment::Instance().GetMaximumLength() : precision;
            return true;
        case kSqlBinary:
            cType = kCBinary;
            bufferLength = precision;
            return true;
        default:
            cType = kNoCType;
            return false;
    }
}

bool OdbcColumnInfo::IsCharacterSqlType() const {
    return sqlType == kSqlChar || sqlType == kSqlVarchar || sqlType == kSqlLongvarchar;
}
