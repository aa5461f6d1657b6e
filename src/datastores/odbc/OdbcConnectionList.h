#pragma once

#include <memory>
#include <vector>

#include "datastores/odbc/OdbcCancelOnStop.h"
#include "datastores/odbc/OdbcOperation.h"
#include "foundation/TextString.h"
#include "language/FamilyState.h"

class ScriptVariable;

// A value that a VALUE clause collected for the next SQL statement, with its kind.
struct OdbcSqlValue {
    // The kinds an AS clause gives.
    enum Kind : int { kNone = 0, kChar, kInteger, kDate, kTime, kTimestamp, kFloat };

    TextString text;
    int kind = kNone;
};

// The internal ODBC connections of a program, by name, and what the clauses of the statement
// being run collect for it: the SQL values of an SQL statement and the variables of a FETCH.
//
// Ending the program closes its connections without commit or rollback and releases its use
// of the process's ODBC environment. A stop of the program cancels the statement it waits for.
class OdbcConnectionList : public FamilyState {
public:
    OdbcConnectionList() = default;
    ~OdbcConnectionList() override;

    void StopBackgroundWork() override { cancelOnStop.Stop(); }
    // What the stop cancels, for each statement of the connections.
    OdbcCancelOnStop& CancelOnStop() { return cancelOnStop; }

    // Adds a connection; the first one makes the program a user of the ODBC environment.
    OdbcOperation& Register(std::unique_ptr<OdbcOperation> operation);
    // The connection of that name (trimmed, upper case), or null.
    OdbcOperation* FindConnection(const TextString& name) const;
    // Removes and deletes the connection.
    void Remove(OdbcOperation* operation);

    // One line per data source name.
    void ListSources(ScriptVariable& variable);
    static const char* GetSqlTypeName(int code);

    void AddSqlValue(const TextString& text, int kind);
    void ClearSqlValues() { sqlValues.clear(); }
    const std::vector<OdbcSqlValue>& GetSqlValues() const { return sqlValues; }
    void AddFetchVariable(ScriptVariable* variable) { fetchVariables.push_back(variable); }
    void ClearFetchVariables() { fetchVariables.clear(); }
    const std::vector<ScriptVariable*>& GetFetchVariables() const { return fetchVariables; }

    // The kind that an AS clause sets for the next VALUE; 0 when none.
    int GetValueKind() const { return valueKind; }
    void SetValueKind(int kind) { valueKind = kind; }

private:
    // Declared first: the statements of the connections use it until they are closed.
    OdbcCancelOnStop cancelOnStop;
    std::vector<std::unique_ptr<OdbcOperation>> connections;
    std::vector<OdbcSqlValue> sqlValues;
    std::vector<ScriptVariable*> fetchVariables;
    int valueKind = OdbcSqlValue::kNone;
    bool environmentUsed = false;
};
