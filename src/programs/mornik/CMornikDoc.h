#pragma once

#include <memory>
#include <string>
#include <vector>

#include "programs/mornik/DataTypeNames.h"
#include "programs/mornik/DbColumn.h"
#include "programs/mornik/DbConnection.h"
#include "programs/mornik/DbStatement.h"
#include "programs/mornik/MessagePane.h"
#include "programs/mornik/StatementScript.h"
#include "programs/mornik/TableCatalog.h"
#include "programs/mornik/TableList.h"

namespace mornik {

class UserNotice;

// A result column of the last statement: its description, its bound buffer and its column of
// the result table.
struct ResultColumn {
    DbColumnInfo info;
    DbColumn* column = nullptr;
    TableListColumn* tableColumn = nullptr;
};

// Answers an execution error: true to go on with the next statement.
class SqlErrorPrompt {
public:
    virtual ~SqlErrorPrompt() = default;
    virtual bool ContinueAfter(const std::string& message) = 0;
};

// One window of the table tool: a connection with its message log, the SQL source executed
// statement by statement, the result of the last statement with its table, and the table
// catalogue with the type names of the SQL generator. Never loaded or saved.
class CMornikDoc {
public:
    static constexpr int32_t kResultCommandBase = 1000;
    static constexpr int32_t kSourceKind = 1;
    static constexpr int32_t kNoticeKind = 2;
    static constexpr int32_t kErrorKind = 3;

    CMornikDoc(UserNotice& notice, const TableTextMeasure& measure);
    ~CMornikDoc();
    CMornikDoc(const CMornikDoc&) = delete;
    CMornikDoc& operator=(const CMornikDoc&) = delete;

    void OnNewDocument();

    // Connects (empty user and password are left out); the pane reports the outcome.
    bool OpenConnection(const std::string& source, const std::string& user,
                        const std::string& password);
    void CloseConnection();
    bool IsConnected() const { return connection.IsConnected(); }
    // The last statement gave a result set or a row count other than 0 (-1 before any
    // execution). Drivers that count no rows for a SELECT still offer its result.
    bool CanShowResult() const;

    void ResetResult();
    // Builds the result table from the last statement unless it was built, then shows it.
    void ShowResult(TableListOwner& owner);
    // Runs the statements of the editor's text (of the script before, when it is empty).
    void ExecuteScript(const std::string& editorText, SqlErrorPrompt& prompt);

    MessagePane& Pane() { return pane; }
    StatementScript& Script() { return script; }
    TableCatalog& Catalog() { return catalog; }
    DataTypeNames& Types() { return types; }
    const std::string& SourceName() const { return sourceName; }
    TableList* ResultTable() { return resultTable.get(); }

private:
    void BuildResult();
    std::string CellText(const DbColumn& column) const;

    UserNotice& notice;
    const TableTextMeasure& measure;
    // Members are destroyed in reverse order: the result table first, the connection last.
    DbConnection connection;
    DbStatement resultStatement;
    bool resultBuilt = false;
    MessagePane pane;
    std::string sourceName;
    StatementScript script;
    DataTypeNames types;
    TableCatalog catalog;
    std::vector<ResultColumn> resultColumns;
    std::unique_ptr<TableList> resultTable;
};

}  // namespace mornik
