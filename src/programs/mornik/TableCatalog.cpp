/*
 * Looks up tables through a connection and tracks which one is chosen. FetchTables replaces the
 * entries, ChooseTable marks one of them, and EnsureColumns loads its columns on demand, with
 * lastFetched remembering the full name they were loaded for. The catalogue owns the entries, so a
 * pointer from Chosen ends with the next FetchTables or Clear.
 */
#include "programs/mornik/TableCatalog.h"

#include "programs/mornik/DbConnection.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/DbStatement.h"
#include "programs/mornik/UserNotice.h"

namespace mornik {

namespace {

// The result columns of the table catalogue that the lookup reads.
constexpr int32_t kQualifierColumn = 1;
constexpr int32_t kOwnerColumn = 2;
constexpr int32_t kNameColumn = 3;

}  // namespace

TableCatalog::TableCatalog(const DataTypeNames& types, UserNotice& notice)
    : types(types), notice(notice) {}

void TableCatalog::FetchTables(const std::string& qualifierMask, const std::string& ownerMask,
                               const std::string& nameMask) {
    entries.clear();
    if (connection == nullptr || !connection->IsConnected()) {
        return;
    }
    notice.BeginWait();
    DbStatement statement;
    if (connection->Tables(statement, qualifierMask, ownerMask, nameMask)) {
        // The columns are bound once, before the loop; after each Fetch the same three are read
        // for the new row.
        const DbColumn* qualifier = statement.Bind(kQualifierColumn);
        const DbColumn* owner = statement.Bind(kOwnerColumn);
        const DbColumn* name = statement.Bind(kNameColumn);
        while (statement.Fetch()) {
            entries.push_back(std::make_unique<TableEntry>(TextOf(qualifier), TextOf(owner),
                                                           TextOf(name), types));
        }
        WarnOfCutValues(statement, notice);
    } else {
        notice.Warn(DbEnvironment::Instance().Message(), "ODBC error");
    }
    statement.Free();
    notice.EndWait();
}

void TableCatalog::ChooseTable(TableEntry* entry) {
    for (const auto& each : entries) {
        each->SetChosen(false);
    }
    if (entry != nullptr) {
        entry->SetChosen(true);
        entry->ClearColumns();
        // Forgetting the name makes EnsureColumns fetch again even when the same table is chosen
        // twice.
        lastFetched.clear();
    }
}

TableEntry* TableCatalog::Chosen() const {
    for (const auto& entry : entries) {
        if (entry->IsChosen()) {
            return entry.get();
        }
    }
    return nullptr;
}

void TableCatalog::EnsureColumns() {
    TableEntry* chosen = Chosen();
    if (chosen == nullptr || chosen->FullName() == lastFetched || connection == nullptr) {
        return;
    }
    chosen->FetchColumns(*connection, notice);
    // The name is recorded even when the fetch failed, so the error notice is not repeated by each
    // call until ChooseTable clears the name.
    lastFetched = chosen->FullName();
}

}  // namespace mornik
