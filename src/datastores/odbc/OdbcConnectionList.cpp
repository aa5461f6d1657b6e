/*
 * Keeps a program's ODBC connections and ties them to the process's shared environment: the first
 * registration acquires one use of it, and destruction closes the connections before giving that
 * use back, since the last release frees the environment. Connections are owned here, so a
 * reference or pointer handed out holds only until Remove or destruction.
 */
#include "datastores/odbc/OdbcConnectionList.h"

#include <algorithm>

#include "datastores/odbc/OdbcEnvironment.h"
#include "language/ScriptVariable.h"

OdbcConnectionList::~OdbcConnectionList() {
    for (const auto& operation : connections) {
        operation->CloseWithoutCommit();
    }
    if (environmentUsed) {
        OdbcEnvironment::Instance().Release();
    }
}

OdbcOperation& OdbcConnectionList::Register(std::unique_ptr<OdbcOperation> operation) {
    // One use covers all connections of the list, and Remove does not give it back. If Acquire
    // fails the flag stays false, so the next registration tries again; the operation is added
    // either way.
    if (!environmentUsed) {
        environmentUsed = OdbcEnvironment::Instance().Acquire();
    }
    connections.push_back(std::move(operation));
    return *connections.back();
}

// Only the key is normalised: " sales " is looked up as "SALES", while held names are compared as
// they stand.
OdbcOperation* OdbcConnectionList::FindConnection(const TextString& name) const {
    TextString key(name);
    key.Trim();
    key.MakeUpper();
    for (const auto& operation : connections) {
        if (operation->GetName() == key.GetText()) {
            return operation.get();
        }
    }
    return nullptr;
}

void OdbcConnectionList::Remove(OdbcOperation* operation) {
    std::erase_if(connections, [operation](const std::unique_ptr<OdbcOperation>& held) {
        return held.get() == operation;
    });
}

void OdbcConnectionList::ListSources(ScriptVariable& variable) {
    variable.Clear();
    OdbcEnvironment& environment = OdbcEnvironment::Instance();
    // Each source is taken once: the enumeration starts again after its end.
    constexpr int kMaximumSources = 10000;
    // A failed call also gives null and ends the list, keeping the lines so far.
    for (int count = 0; count < kMaximumSources; ++count) {
        const char* name = environment.NextDataSource();
        if (name == nullptr) {
            break;
        }
        variable.AppendLine(TextString(name));
    }
}

// Codes 9 to 11 are the ODBC 2.x date and time codes, matching the behaviour the environment asks
// for; the 3.x codes 91 to 93 give UNKNOWN.
const char* OdbcConnectionList::GetSqlTypeName(int code) {
    switch (code) {
        case 1:
            return "CHAR";
        case 2:
            return "NUMERIC";
        case 3:
            return "DECIMAL";
        case 4:
            return "INTEGER";
        case 5:
            return "SMALLINT";
        case 6:
            return "FLOAT";
        case 7:
            return "REAL";
        case 8:
            return "DOUBLE";
        case 9:
            return "DATE";
        case 10:
            return "TIME";
        case 11:
            return "TIMESTAMP";
        case 12:
            return "VARCHAR";
        case -1:
            return "LONGVARCHAR";
        case -2:
            return "BINARY";
        case -3:
            return "VARBINARY";
        case -4:
            return "LONGVARBINARY";
        case -5:
            return "BIGINT";
        case -6:
            return "TINYBIT";
        case -7:
            return "BIT";
        default:
            return "UNKNOWN";
    }
}

void OdbcConnectionList::AddSqlValue(const TextString& text, int kind) {
    sqlValues.push_back({text, kind});
}
