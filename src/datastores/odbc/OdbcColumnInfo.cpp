/*
 * Chooses the buffer, as a C type and a length, in which values of an SQL type travel to and from
 * the driver. DeriveCType makes the basic choice from the type, precision and scale, which must be
 * set before; DeriveResultCType starts from it and turns typed results into text. The two
 * questions about text-held values look at the resulting C type, so they have a meaning only after
 * one of the derivations.
 */
#include "datastores/odbc/OdbcColumnInfo.h"

#include <algorithm>

#include "datastores/odbc/OdbcEnvironment.h"
#include "platform/odbc/OdbcHeldText.h"
#include "platform/odbc/OdbcValueRoom.h"

namespace {

// 32 hexadecimal digits and four hyphens.
constexpr int32_t kGuidTextLength = 36;

// The bytes a value delivered as text or bytes may take, within the maximum data length.
int32_t ValueRoom(const OdbcColumnInfo& info) {
    return platform::OdbcValueRoom(info.sqlType, info.precision, info.scale,
                                   OdbcEnvironment::Instance().GetMaximumLength());
}

}  // namespace

bool OdbcColumnInfo::DeriveCType() {
    switch (sqlType) {
        case kSqlChar:
        case kSqlVarchar:
        case kSqlLongvarchar:
        case kSqlWchar:
        case kSqlWvarchar:
        case kSqlWlongvarchar:
        case kSqlNumeric:
        case kSqlDecimal:
        case kSqlBigint:
            // NUMERIC and DECIMAL may have more digits than a double holds, and a BIGINT does not
            // fit the four bytes of kCLong, so these travel as characters too.
            cType = kCChar;
            bufferLength = ValueRoom(*this);
            return true;
        case kSqlInteger:
            cType = kCLong;
            bufferLength = 4;
            return true;
        case kSqlSmallint:
            cType = kCShort;
            bufferLength = 2;
            return true;
        // FLOAT in ODBC has double precision; the four-byte type is REAL.
        case kSqlFloat:
        case kSqlDouble:
            cType = kCDouble;
            bufferLength = 8;
            return true;
        case kSqlReal:
            cType = kCFloat;
            bufferLength = 4;
            return true;
        // Dates and times have two codes each, the older one and that of ODBC 3. A date or time
        // takes 6 bytes, three 16-bit fields; a time stamp 16, six such fields and a 32-bit
        // fraction.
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
        case kSqlGuid:
            // As its text "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
            cType = kCChar;
            bufferLength = std::max(precision, kGuidTextLength);
            return true;
        case kSqlBinary:
        case kSqlVarbinary:
        case kSqlLongvarbinary:
            cType = kCBinary;
            bufferLength = ValueRoom(*this);
            return true;
        default:
            // Clears a type left from an earlier derivation; the buffer length stays as it was.
            cType = kNoCType;
            return false;
    }
}

// An INTEGER thus becomes kCLong with 4 bytes first and then kCChar with room for its digits.
// Types not named here and without a held kind, such as VARCHAR, keep the basic choice.
bool OdbcColumnInfo::DeriveResultCType() {
    if (!DeriveCType()) {
        return false;
    }
    switch (sqlType) {
        case kSqlInteger:
        case kSqlSmallint:
        case kSqlTinyint:
        case kSqlBit:
            cType = kCChar;
            bufferLength = platform::kOdbcIntegerTextRoom;
            break;
        default:
            if (platform::OdbcHeldKindOf(sqlType) != platform::OdbcHeldKind::None) {
                cType = kCChar;
                bufferLength = platform::kOdbcHeldTextRoom;
            }
            break;
    }
    return true;
}

// The wide types and the numbers held as text are not included.
bool OdbcColumnInfo::IsCharacterSqlType() const {
    return sqlType == kSqlChar || sqlType == kSqlVarchar || sqlType == kSqlLongvarchar;
}

// The C type decides: a DATE from DeriveCType is kCDate and has no held kind, while the same type
// from DeriveResultCType is text and has one.
platform::OdbcHeldKind OdbcColumnInfo::HeldKind() const {
    return cType == kCChar ? platform::OdbcHeldKindOf(sqlType) : platform::OdbcHeldKind::None;
}

// An INTEGER parameter in a kCLong buffer gives false, an INTEGER result column held as text gives
// true.
bool OdbcColumnInfo::IsNumberAsText() const {
    switch (sqlType) {
        case kSqlNumeric:
        case kSqlDecimal:
        case kSqlBigint:
        case kSqlInteger:
        case kSqlSmallint:
        case kSqlTinyint:
        case kSqlBit:
        case kSqlReal:
        case kSqlFloat:
        case kSqlDouble:
            return cType == kCChar;
        default:
            return false;
    }
}
