#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "programs/mornik/ColumnEntry.h"

namespace mornik {

class DataTypeNames;
class DbConnection;
class DbStatement;
class UserNotice;

// Warns of each catalogue column whose value came cut in the statement's fetches: a name cut
// would name another table or column.
void WarnOfCutValues(const DbStatement& statement, UserNotice& notice);

// A table of the catalogue with its columns, and the statement generated for it last.
class TableEntry {
public:
    TableEntry(std::string qualifier, std::string owner, std::string name,
               const DataTypeNames& types);

    const std::string& Qualifier() const { return qualifier; }
    const std::string& Owner() const { return owner; }
    const std::string& Name() const { return name; }
    // The non-empty parts joined with ".", plain or each one quoted.
    const std::string& FullName() const { return fullName; }
    const std::string& QuotedFullName() const { return quotedFullName; }

    bool IsChosen() const { return chosen; }
    void SetChosen(bool isChosen) { chosen = isChosen; }

    // Replaces the column entries by those the driver's column catalogue gives; a failure is
    // shown as an "ODBC error" and leaves none.
    void FetchColumns(DbConnection& connection, UserNotice& notice);
    void ClearColumns() { columns.clear(); }
    std::vector<ColumnEntry>& Columns() { return columns; }
    void SelectAll();
    void DeselectAll();
    size_t ChosenCount() const;

    // CREATE TABLE and SELECT statements for the chosen columns, kept as the entry's text.
    const std::string& MakeCreateTable(bool quote, bool noBreaks);
    const std::string& MakeSelect(bool quote, bool noBreaks);
    const std::string& Text() const { return text; }

private:
    std::string TableName(bool quote) const;
    std::string ColumnName(const ColumnEntry& column, bool quote) const;

    std::string qualifier;
    std::string owner;
    std::string name;
    std::string fullName;
    std::string quotedFullName;
    bool chosen = false;
    std::vector<ColumnEntry> columns;
    std::string text;
    const DataTypeNames* types;
};

}  // namespace mornik
