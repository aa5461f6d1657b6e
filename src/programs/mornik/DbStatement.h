#pragma once

#include <sql.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/mornik/DbColumn.h"

namespace mornik {

class DbConnection;

// A statement handle with its bound result columns. Freed when destroyed, when allocated anew
// and when its connection disconnects.
class DbStatement {
public:
    DbStatement() = default;
    ~DbStatement();
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    bool Allocate(DbConnection& connection);
    void Free();
    bool IsAllocated() const { return owner != nullptr; }
    SQLHSTMT Handle() const { return handle; }
    // Set while nothing can be fetched.
    bool AtEnd() const { return atEnd; }
    void SetAtEnd(bool ended) { atEnd = ended; }

    int16_t ColumnCount() const;
    int32_t RowCount() const;
    // The description of a result column; false when the driver cannot describe it or the
    // tool does not handle its type.
    bool Describe(int32_t number, DbColumnInfo& description);
    // Binds the column (described by the driver when no description is given); a column bound
    // before is returned as it is. None on failure.
    DbColumn* Bind(int32_t number, const DbColumnInfo* description = nullptr);
    // The next row into the bound columns. On a failure the message receives its text: the
    // driver's, or that a number or binary value does not fit its buffer (neither is ever cut);
    // truncated receives the (last) column whose text was longer than its buffer.
    bool Fetch(std::string* message = nullptr, DbColumn** truncated = nullptr);
    // The columns whose text came cut in a fetch since the statement ran, each once, in the
    // order they were first cut: whoever passes the values on states them.
    const std::vector<const DbColumn*>& CutColumns() const { return cutColumns; }

private:
    bool FailFetch(const std::string& text, std::string* message);

    DbColumn* BoundColumn(int32_t number) const;

    SQLHSTMT handle = SQL_NULL_HSTMT;
    DbConnection* owner = nullptr;
    bool atEnd = true;
    std::vector<std::unique_ptr<DbColumn>> columns;
    std::vector<const DbColumn*> cutColumns;
};

// What states a value that came cut: "Column 'name' data value truncated".
std::string CutValueText(const DbColumn& column);

}  // namespace mornik
