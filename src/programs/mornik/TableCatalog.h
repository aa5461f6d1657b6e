#pragma once

#include <memory>
#include <string>
#include <vector>

#include "programs/mornik/TableEntry.h"

namespace mornik {

class DataTypeNames;
class DbConnection;
class UserNotice;

// The tables of a document's data source that a lookup found, with the one the user chose.
class TableCatalog {
public:
    TableCatalog(const DataTypeNames& types, UserNotice& notice);

    void SetConnection(DbConnection* dataSource) { connection = dataSource; }
    void Clear() { entries.clear(); }
    // Replaces the entries by the tables the masks select (empty masks select all; % and _
    // are wildcards); a failure is shown as an "ODBC error".
    void FetchTables(const std::string& qualifierMask, const std::string& ownerMask,
                     const std::string& nameMask);
    const std::vector<std::unique_ptr<TableEntry>>& Entries() const { return entries; }

    // Chooses the entry (none: no entry is chosen); its columns are fetched afresh by the next
    // EnsureColumns.
    void ChooseTable(TableEntry* entry);
    TableEntry* Chosen() const;
    // Fetches the chosen entry's columns unless they were fetched for it last.
    void EnsureColumns();

private:
    DbConnection* connection = nullptr;
    std::vector<std::unique_ptr<TableEntry>> entries;
    std::string lastFetched;
    const DataTypeNames& types;
    UserNotice& notice;
};

}  // namespace mornik
