#pragma once

#include <cstdint>
#include <vector>

#include "datastores/odbc/ODBC_Connection.h"
#include "datastores/odbc/OdbcStatement.h"
#include "foundation/TextString.h"

class HashField;
class ObjectStore;
class OdbcConnectionList;
class OdbcSqlCommand;
class RowBuffer;
class ScriptVariable;

// One result column of the last SQL statement: its description and its bound value (owned by
// the statement; null when the column's type cannot be bound).
struct OdbcResultColumn {
    OdbcColumnInfo info;
    OdbcColumnValue* value = nullptr;
};

// How FETCH lays the columns of each row out over its variables.
struct OdbcFetchLayout {
    TextString nullText;
    TextString separator;
    TextString changeSeparator;
    bool all = false;
    bool columns = false;
    bool quote = false;
    int32_t maximumRows = 0;
    bool endSeparator = false;
    bool trim = false;
    bool noSeparator = false;
};

// Where FETCH OBJ puts its objects.
struct OdbcObjectTarget {
    TextString nullText;
    TextString poolName;
    int32_t parentId = 0;
    bool all = false;
    int32_t maximumRows = 0;
    TextString tagName;
    TextString tagValue;
};

// One internal connection of a program: a named connection, the statement that holds the
// result set of its last SQL statement, and that result's columns. Every operation reports
// "OK" or a message in its status text and never throws.
class OdbcOperation {
public:
    OdbcOperation(const TextString& name, OdbcConnectionList& list);
    ~OdbcOperation();
    OdbcOperation(const OdbcOperation&) = delete;
    OdbcOperation& operator=(const OdbcOperation&) = delete;

    const TextString& GetName() const { return name; }
    bool IsConnected() const { return connection.IsConnected(); }
    OdbcStatement& GetStatement() { return statement; }

    void Connect(TextString& status, const TextString& source, const TextString& user,
                 const TextString& password, bool rollback, int32_t maximumLength, bool autoCommit,
                 bool noAutoCommit);
    // Commits (or, when connected with ROLLBACK, rolls back) and closes. False with the
    // error text when that commit or rollback failed; the connection is closed all the same.
    bool Disconnect(TextString* error = nullptr);
    // Closes without commit or rollback, as the end of the program does.
    void CloseWithoutCommit();
    void Commit(TextString& status);
    void Rollback(TextString& status);
    // Runs the SQL text with the buffer's fields (when a buffer is given) and then the list's
    // SQL values as parameters.
    void ExecuteSql(TextString& status, const TextString& nullText, const TextString& sqlText,
                    RowBuffer* buffer, bool keys, bool nonKeys, bool like);
    // After an SQL statement that failed, the next FETCH of any form reports that failure
    // ("No rows: the SQL statement failed: " and its status) in place of the end of the rows:
    // true then, with the status set. The failure is reported once; the FETCH after it meets
    // the end, as after a fetch that failed.
    bool ReportFailedSql(TextString& status);
    void Fetch(TextString& status, const OdbcFetchLayout& layout);
    void FetchObj(TextString& status, const OdbcObjectTarget& target, ObjectStore& store);
    void Tables(TextString& status, ScriptVariable& variable, const TextString& qualifier,
                const TextString& owner, const TextString& tableName, const TextString& tableTypes,
                const TextString& delimiter);
    void Fields(TextString& status, ScriptVariable& variable, const TextString& qualifier,
                const TextString& owner, const TextString& tableName, const TextString& separator,
                bool details);

private:
    bool CheckConnected(TextString& status) const;
    // An SQL statement that failed leaves no result: the statement is closed and the failure
    // kept for the next FETCH.
    void FailSql(const TextString& status);
    void AddBufferParameters(OdbcSqlCommand& command, RowBuffer& buffer, bool keys, bool nonKeys,
                             int& number);
    // The parameter's description for the field; text receives the value of the types that
    // are passed as text.
    static OdbcColumnInfo FieldParameterInfo(const HashField& field, TextString& text);
    static void SetFieldParameter(OdbcColumnValue& parameter, const HashField& field,
                                  const TextString& text);
    // False, with the status set, when a character value is longer than the maximum data
    // length: it could only be sent cut.
    bool CheckValueLengths(TextString& status) const;
    // False, with the status naming the value, when a value does not fit its parameter whole.
    bool AddValueParameters(OdbcSqlCommand& command, const TextString& nullText, int& number,
                            TextString& status);
    void BindResultColumns();
    // Fetches the next row; false at the end or on failure. The status tells a failure, else a
    // value cut in this or an earlier row of the statement (cut is set then; the cut outranks
    // the end), else the end.
    bool FetchRow(TextString& status, bool& cut);
    // The column's text: its value, or for null the null text.
    void ColumnText(const OdbcResultColumn& column, const TextString& nullText,
                    TextString& text) const;
    void DistributeRow(const OdbcFetchLayout& layout, const TextString& separator);

    TextString name;
    OdbcConnectionList* list;
    ODBC_Connection connection;
    OdbcStatement statement;
    int resultColumnCount = 0;
    bool rollbackAtDisconnect = false;
    std::vector<OdbcResultColumn> resultColumns;
    // Reused for every row.
    TextString columnText;
    TextString line;
    TextString fetchError;
    // The status of the last SQL statement when it failed, until a FETCH has reported it.
    TextString sqlFailure;
};
