/*
 * Manages a statement handle from allocation through binding and fetching to release. Allocate
 * ties it to a connection, and the owner pointer then marks it as usable. The connection clears
 * the end flag after a successful run, Bind gives the driver the buffers of the columns, and Fetch
 * fills them row by row until no row is left or a failure sets the flag again. Bound columns
 * belong to the statement, so pointers to them from Bind, Fetch or CutColumns end with Free.
 */
#include "programs/mornik/DbStatement.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/odbc/OdbcColumnName.h"
#include "programs/mornik/ColumnConversions.h"
#include "programs/mornik/DbConnection.h"
#include "programs/mornik/DbEnvironment.h"

namespace mornik {

namespace {

std::string TooLongMessage(const DbColumnInfo& column) {
    return "The value of column " + std::to_string(column.number) + " (" + column.name +
           ") does not fit its buffer";
}

}  // namespace

DbStatement::~DbStatement() {
    Free();
}

bool DbStatement::Allocate(DbConnection& connection) {
    // Runs even when the connection turns out to be closed: a failed Allocate still gives up the
    // former handle and columns.
    Free();
    if (!connection.IsConnected()) {
        return false;
    }
    const SQLRETURN returnCode = SQLAllocStmt(connection.Handle(), &handle);
    if (!DbEnvironment::Instance().Check(returnCode, connection.Handle(), SQL_NULL_HSTMT)) {
        handle = SQL_NULL_HSTMT;
        return false;
    }
    connection.Register(*this);
    owner = &connection;
    // Nothing can be fetched until a command or catalogue query has succeeded on the new handle.
    atEnd = true;
    return true;
}

void DbStatement::Free() {
    if (owner == nullptr) {
        return;
    }
    owner->Unregister(*this);
    // The driver holds the addresses of the column buffers until the handle is dropped, so the
    // columns are destroyed only afterwards.
    SQLFreeStmt(handle, SQL_DROP);
    // These point into the columns and therefore go first.
    cutColumns.clear();
    columns.clear();
    owner = nullptr;
    handle = SQL_NULL_HSTMT;
    atEnd = true;
}

// Gives 0 for a statement without a result set, but also when it is not allocated or the driver
// fails.
int16_t DbStatement::ColumnCount() const {
    SQLSMALLINT count = 0;
    if (owner == nullptr || !SQL_SUCCEEDED(SQLNumResultCols(handle, &count))) {
        return 0;
    }
    return count;
}

// Gives -1 when the statement is not allocated or the driver fails; a driver may also report -1
// itself for an unknown count.
int32_t DbStatement::RowCount() const {
    SQLLEN count = 0;
    if (owner == nullptr || !SQL_SUCCEEDED(SQLRowCount(handle, &count))) {
        return -1;
    }
    return static_cast<int32_t>(count);
}

DbColumn* DbStatement::BoundColumn(int32_t number) const {
    for (const auto& column : columns) {
        if (column->Number() == number) {
            return column.get();
        }
    }
    return nullptr;
}

bool DbStatement::Describe(int32_t number, DbColumnInfo& description) {
    if (owner == nullptr) {
        return false;
    }
    if (const DbColumn* bound = BoundColumn(number)) {
        // A bound column answers with the description it was bound with, which may be one the
        // caller supplied.
        description = bound->Info();
        return true;
    }
    std::string name;
    SQLSMALLINT sqlType = 0;
    SQLULEN precision = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = 0;
    // The /c line and the line of a cut value name the column whole.
    const SQLRETURN returnCode = platform::DescribeWholeColumnName(
        name, [&](SQLCHAR* buffer, SQLSMALLINT size, SQLSMALLINT& nameLength) {
            return SQLDescribeCol(handle, static_cast<SQLUSMALLINT>(number), buffer, size,
                                  &nameLength, &sqlType, &precision, &scale, &nullable);
        });
    if (!DbEnvironment::Instance().Check(returnCode, owner->Handle(), handle)) {
        return false;
    }
    description = {};
    description.number = number;
    description.name = std::move(name);
    description.sqlType = sqlType;
    // SQLULEN can have 64 bits; a larger size is held at 4294967295 instead of wrapping, which
    // would turn 4294967296 into 0.
    description.precision = static_cast<uint32_t>(std::min<SQLULEN>(precision, UINT32_MAX));
    description.scale = scale;
    description.nullable = nullable == SQL_NULLABLE;
    // Adds the C type and buffer size to what the driver said. When it gives false, the driver's
    // part of the description is filled in already.
    return MapResultType(description);
}

DbColumn* DbStatement::Bind(int32_t number, const DbColumnInfo* description) {
    if (owner == nullptr) {
        return nullptr;
    }
    if (DbColumn* bound = BoundColumn(number)) {
        // A description passed along is ignored here, since the driver already holds this column's
        // buffer.
        return bound;
    }
    DbColumnInfo described;
    if (description == nullptr) {
        if (!Describe(number, described)) {
            return nullptr;
        }
        description = &described;
    }
    // Held by pointer, so the buffer and indicator addresses given to the driver stay the same
    // when the vector of columns grows.
    auto column = std::make_unique<DbColumn>(*description, DbColumn::Use::ResultColumn);
    const SQLRETURN returnCode = SQLBindCol(
        handle, static_cast<SQLUSMALLINT>(number), static_cast<SQLSMALLINT>(column->Info().cType),
        column->Buffer(), column->AnnouncedLength(), column->IndicatorPointer());
    if (!DbEnvironment::Instance().Check(returnCode, owner->Handle(), handle)) {
        return nullptr;
    }
    columns.push_back(std::move(column));
    return columns.back().get();
}

bool DbStatement::Fetch(std::string* message, DbColumn** truncated) {
    if (message != nullptr) {
        message->clear();
    }
    if (truncated != nullptr) {
        *truncated = nullptr;
    }
    if (owner == nullptr || atEnd) {
        return false;
    }
    // A statement without a result set (an INSERT, say) has no rows; that is no failure.
    if (columns.empty() && ColumnCount() == 0) {
        atEnd = true;
        return false;
    }
    // Clears what the former row left, so that a shorter value is not followed by old bytes.
    for (const auto& column : columns) {
        column->ClearValue();
    }
    const SQLRETURN returnCode = SQLFetch(handle);
    if (returnCode == SQL_NO_DATA) {
        atEnd = true;
        return false;
    }
    DbEnvironment& environment = DbEnvironment::Instance();
    // SQL_SUCCESS_WITH_INFO passes, and that is the code for a row with cut values. Which column
    // was cut, and whether that matters, is settled per column below.
    if (!environment.Check(returnCode, owner->Handle(), handle)) {
        return FailFetch(environment.Message(), message);
    }
    for (const auto& column : columns) {
        if (column->LimitLength()) {
            if (column->MustNotBeCut()) {
                return FailFetch(TooLongMessage(column->Info()), message);
            }
            if (truncated != nullptr) {
                *truncated = column.get();
            }
            // The list lasts over all rows of the run: a column cut in rows 1 and 5 is entered
            // once, at row 1.
            if (std::find(cutColumns.begin(), cutColumns.end(), column.get()) == cutColumns.end()) {
                cutColumns.push_back(column.get());
            }
        }
        // Done after the cut check, so only a whole number's text is rewritten.
        if (column->Info().sqlType == SQL_DECIMAL) {
            column->NormalizeDecimal();
        }
    }
    return true;
}

// Sets the end flag, so a later Fetch returns false without asking the driver until the statement
// has run again.
bool DbStatement::FailFetch(const std::string& text, std::string* message) {
    if (message != nullptr) {
        *message = text;
    }
    atEnd = true;
    return false;
}

std::string CutValueText(const DbColumn& column) {
    return "Column '" + column.Info().name + "' data value truncated";
}

}  // namespace mornik
