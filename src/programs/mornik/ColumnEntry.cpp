/*
 * Turns a catalogue column into two texts: a line for a list and the type as CREATE TABLE writes
 * it. Both pick a size form from the SQL type code and let WithSize append the numbers. They
 * differ in the type name, which is the driver's own in the list and the editable one from the
 * type name table in the statement.
 */
#include "programs/mornik/ColumnEntry.h"

#include <sqlext.h>

#include "programs/mornik/DataTypeNames.h"

namespace mornik {

namespace {

enum class SizeShown { None, Length, Precision, PrecisionAndScale };

// Types that fall to the default, such as dates and floating-point numbers, get no parentheses at
// all.
SizeShown ListedSize(int16_t sqlType) {
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_VARBINARY:
        case SQL_BINARY:
            return SizeShown::Length;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return SizeShown::PrecisionAndScale;
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
            return SizeShown::Precision;
        default:
            return SizeShown::None;
    }
}

std::string WithSize(std::string text, SizeShown size, const ColumnEntry& column) {
    switch (size) {
        case SizeShown::Length:
            return text + "(" + std::to_string(column.length) + ")";
        case SizeShown::Precision:
            return text + "(" + std::to_string(column.precision) + ")";
        case SizeShown::PrecisionAndScale:
            return text + "(" + std::to_string(column.precision) + "," +
                   std::to_string(column.scale) + ")";
        case SizeShown::None:
            break;
    }
    return text;
}

}  // namespace

// A nullable INTEGER column ID of precision 10 without remarks gives "ID  .....  INTEGER(10)".
std::string ColumnEntry::ListText() const {
    std::string text = WithSize(name + "  .....  " + typeName, ListedSize(sqlType), *this);
    if (!nullable) {
        text += " [not null]";
    }
    if (!remarks.empty()) {
        text += "  -  " + remarks;
    }
    return text;
}

std::string ColumnEntry::TypeText() const {
    SizeShown size = ListedSize(sqlType);
    // Integers lose the precision that the list shows, since standard SQL gives integer types no
    // size: INTEGER, not INTEGER(10).
    if (size == SizeShown::Precision) {
        size = SizeShown::None;
    }
    std::string text = WithSize(types->NameOf(sqlType), size, *this);
    const std::string& after = nullable ? types->NullText() : types->NotNullText();
    if (!after.empty()) {
        text += " " + after;
    }
    return text;
}

}  // namespace mornik
