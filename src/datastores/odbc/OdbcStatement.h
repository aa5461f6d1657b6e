#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datastores/odbc/OdbcColumnValue.h"
#include "foundation/TextString.h"

class ODBC_Connection;
class OdbcCancelOnStop;
class OdbcSqlCommand;

// A statement handle on a connection, with the result columns bound to it. The end flag is set
// while no further row can be fetched.
class OdbcStatement {
public:
    OdbcStatement() = default;
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // A fresh handle on the connection; an attached statement is closed first.
    bool Attach(ODBC_Connection* newConnection);
    // Frees the handle and the bound columns.
    void Close();
    ODBC_Connection* GetConnection() const { return connection; }
    // The run's stop cancels the statement's calls that wait for the data source (executes and
    // fetches), and fails those that would begin after it; none when null.
    void SetCancelOnStop(OdbcCancelOnStop* newCancel) { cancel = newCancel; }
    bool IsAtEnd() const { return end; }

    // 0 on failure or when not attached.
    int ResultColumnCount();
    // -1 on failure or when not attached.
    long RowCount();

    // The description of result column number (that of its bound column when bound). False
    // with the C type kNoCType when the column's SQL type has no C type.
    bool Describe(OdbcColumnInfo& description, int number);
    // The bound column of that number, bound now (with the description, or described) when it
    // is not yet; null on failure.
    OdbcColumnValue* Bind(int number, const OdbcColumnInfo* description);
    // The next row into the bound columns. False at the end (no error text) and on failure
    // (the error text), also for a number longer than its buffer, which is never cut. A text or
    // binary value cut to its buffer or to the maximum data length is given as the truncated
    // column.
    bool Fetch(TextString* error, const OdbcColumnValue** truncated);

    // ---- For the connection ----

    bool Prepare(const TextString& text);
    // Binds the command's parameters. A time stamp with a fraction of a second goes as the
    // driver describes its parameter of the prepared text (platform::OdbcFractionRoom): as its
    // text where the data source keeps text, as it is where its fraction fits, else it is
    // refused: false, with the error naming the parameter ("Value 1 does not fit its
    // parameter: the data source keeps 6 decimals of a second").
    bool BindParameters(OdbcSqlCommand& command);
    bool ExecutePrepared();
    bool ExecuteDirect(const TextString& text);
    bool CatalogTables(const TextString& qualifier, const TextString& owner, const TextString& name,
                       const TextString& types);
    bool CatalogColumns(const TextString& qualifier, const TextString& owner,
                        const TextString& table, const TextString& column);
    bool CatalogPrimaryKeys(const TextString& qualifier, const TextString& owner,
                            const TextString& table);

private:
    // Makes the driver call, unless the run has stopped (false then, with the error text).
    template <class Call>
    bool CallDriver(const Call& call, int& result);
    template <class Call>
    bool Executed(const Call& call);
    OdbcColumnValue* FindBound(int number) const;
    bool BindParameter(int number, OdbcColumnValue& parameter);
    // Binds a time stamp parameter as the driver describes it: refused with the reason where the
    // parameter cannot hold it whole (a time of day into a DATE, a date into a TIME, a fraction
    // beyond the decimals the driver keeps); a fraction goes as its text where the driver takes
    // text; else the struct.
    bool BindTimestamp(int number, OdbcColumnValue& parameter, const TimestampStruct& stamp);

    // A time stamp's text bound in place of its value, with the length indicator.
    struct BoundText {
        std::string text;
        long length = 0;
    };

    void* handle = nullptr;
    bool end = true;
    ODBC_Connection* connection = nullptr;
    OdbcCancelOnStop* cancel = nullptr;
    std::vector<std::unique_ptr<OdbcColumnValue>> columns;
    std::vector<std::unique_ptr<BoundText>> boundTexts;
};
