/*
 * Opens a connection to an ODBC data source through the driver manager, runs commands and catalog
 * queries on it, and ends it. Open records the wanted options on a fresh handle before it
 * connects, then enters the connection in the environment's set; Close undoes this in reverse. A
 * statement joins the connection through Attach, and the query methods stop at the first step that
 * fails. The handle and the list of attached statements are the shared state: a null handle means
 * not connected, and the list lets Close end the statements before their connection.
 */
#include "datastores/odbc/ODBC_Connection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>

#include "datastores/odbc/OdbcColumnValue.h"
#include "datastores/odbc/OdbcDriverManager.h"
#include "datastores/odbc/OdbcEnvironment.h"
#include "datastores/odbc/OdbcSqlCommand.h"
#include "datastores/odbc/OdbcStatement.h"
#include "foundation/DebugTracer.h"

namespace {

constexpr const char* kTraceName = "ODBC_Connection";

// Null for an empty text, as the driver manager expects for a missing argument.
SQLCHAR* OrNull(const TextString& text) {
    // The ODBC call declares its input texts as non-const although it only reads them, hence the
    // cast. The pointer is into the given text, which must outlive the call.
    return text.IsEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.GetText()));
}

// Goes with OrNull: a null pointer is paired with length 0, any other text with SQL_NTS, which
// makes the driver manager count up to the terminator.
SQLSMALLINT LengthOf(const TextString& text) {
    return text.IsEmpty() ? 0 : SQL_NTS;
}

// The one environment that all connections share. Its handle is of use only after Initialize has
// succeeded, so the methods here that start work on their own check that first.
OdbcEnvironment& Environment() {
    return OdbcEnvironment::Instance();
}

}  // namespace

ODBC_Connection::~ODBC_Connection() {
    Close();
}

bool ODBC_Connection::Open(const TextString& dataSource, const TextString& user,
                           const TextString& password) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Open() start datasource=%s userid=%s",
                dataSource.GetText(), user.GetText());
    // Tested before Close, so a failure here leaves a connection that is already open as it was.
    if (!Environment().Initialize(false)) {
        return false;
    }
    // Opening again drops the former connection with its statements; otherwise its handle would be
    // overwritten and never freed.
    Close();
    SQLHDBC newHandle = SQL_NULL_HDBC;
    const SQLRETURN allocated =
        DriverManager().SQLAllocHandle(SQL_HANDLE_DBC, Environment().GetHandle(), &newHandle);
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Open() SQLAllocConnect() -> %ld",
                static_cast<long>(allocated));
    // No connection handle exists yet that could supply diagnostics, so the result is checked
    // without one.
    if (!OdbcEnvironment::CheckResult(allocated, nullptr, nullptr)) {
        if (newHandle != SQL_NULL_HDBC) {
            DriverManager().SQLFreeHandle(SQL_HANDLE_DBC, newHandle);
        }
        return false;
    }
    // Stored before the connection is made because SetOption works on the member. Until SQLConnect
    // succeeds, each failure path must set it back to null through Release, or IsConnected would
    // answer true.
    handle = newHandle;
    // Has to come before SQLConnect: a login timeout set afterwards would have no effect on this
    // login.
    const bool optionsApplied = ApplyOpenOptions();
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Open() OpenWithTimeoutSet..., result ok=%ld",
                static_cast<long>(optionsApplied));
    if (!optionsApplied) {
        Release();
        return false;
    }
    TextString uncoded;
    GetUncodedPassword(dataSource, user, password, uncoded);
    // Traces the address of the password, not its characters.
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Open() GetUncodedPassword() end, password=%p",
                static_cast<const void*>(uncoded.GetText()));
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Open() SQLConnect(%p,%p,%p) start",
                static_cast<void*>(OrNull(dataSource)), static_cast<void*>(OrNull(user)),
                static_cast<void*>(OrNull(uncoded)));
    const SQLRETURN connected =
        DriverManager().SQLConnect(handle, OrNull(dataSource), LengthOf(dataSource), OrNull(user),
                                   LengthOf(user), OrNull(uncoded), LengthOf(uncoded));
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Open() SQLConnect() end, rc=%ld",
                static_cast<long>(connected));
    const bool opened = OdbcEnvironment::CheckResult(connected, handle, nullptr);
    if (opened) {
        // Entered only once connected, so the failure paths above and below have nothing to remove
        // from the environment's set.
        Environment().AddOpen(this);
    } else {
        DriverManager().SQLDisconnect(handle);
        Release();
    }
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Open() end");
    return opened;
}

// Sends the options that were asked for and leaves the driver's defaults for the others. The first
// refusal skips the rest and makes Open fail; with no option set the answer is true.
bool ODBC_Connection::ApplyOpenOptions() {
    bool applied = true;
    if (loginTimeoutSet) {
        applied = SetOption(SQL_LOGIN_TIMEOUT, loginTimeout);
    }
    if (applied && accessModeSet) {
        applied = SetOption(SQL_ACCESS_MODE, SQL_MODE_READ_WRITE);
    }
    if (applied && autoCommitSet) {
        applied =
            SetOption(SQL_AUTOCOMMIT, autoCommitValue ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    }
    return applied;
}

// Frees the handle without disconnecting, so a connected handle must go through SQLDisconnect
// first. The null marks the object as closed and lets Close be called again without effect.
void ODBC_Connection::Release() {
    DriverManager().SQLFreeHandle(SQL_HANDLE_DBC, handle);
    handle = nullptr;
}

void ODBC_Connection::Close() {
    if (handle == nullptr) {
        return;
    }
    Environment().RemoveOpen(this);
    // Ends only because each statement's Close is expected to take itself off the list through
    // RemoveStatement. Taking the last one afresh each time keeps the loop valid while the list
    // shrinks under it.
    while (!statements.empty()) {
        statements.back()->Close();
    }
    DriverManager().SQLDisconnect(handle);
    Release();
}

// Only records the mode. ApplyOpenOptions sends it during the next Open; a connection that is
// already open keeps the mode it has.
bool ODBC_Connection::SetAutoCommit(bool on) {
    autoCommitValue = on;
    autoCommitSet = true;
    return true;
}

// Ends the transaction for the whole connection, not for one statement. The kinds 0 and 1 used by
// Commit and Rollback are the values of SQL_COMMIT and SQL_ROLLBACK.
bool ODBC_Connection::Transact(int kind) {
    if (handle == nullptr || !Environment().Initialize(false)) {
        return false;
    }
    return OdbcEnvironment::CheckResult(
        DriverManager().SQLEndTran(SQL_HANDLE_DBC, handle, static_cast<SQLSMALLINT>(kind)), handle,
        nullptr);
}

// Serves options whose value is an integer: the number itself travels in the pointer argument, and
// the length 0 has no meaning for it. The handle must be allocated, which is not checked here.
bool ODBC_Connection::SetOption(int option, long value) {
    return OdbcEnvironment::CheckResult(
        DriverManager().SQLSetConnectAttr(handle, option, reinterpret_cast<SQLPOINTER>(value), 0),
        handle, nullptr);
}

// Attaches and prepares where needed, binds the parameters, then runs. A prepared command run
// twice on one statement is attached and prepared in the first run and only bound and executed in
// the second.
bool ODBC_Connection::Execute(OdbcSqlCommand& command, OdbcStatement& statement) {
    if (handle == nullptr || !Environment().Initialize(false)) {
        return false;
    }
    // The command remembers that it was prepared, the statement where it is attached. Both must
    // agree, since a text prepared on another connection cannot be run here.
    const bool reusePrepared =
        command.IsPrepared() && command.IsPreparedDone() && statement.GetConnection() == this;
    // A parameter the driver describes needs the prepared text. A time stamp without a fraction
    // still runs directly, as it always ran: PostgreSQL then types the values of the text, which
    // a prepared text's parameters (in SELECT ?) would not have.
    const bool prepared = command.IsPrepared() || command.HasTimestamp(true);
    // When this is true but prepared is false, the text is prepared merely so that its parameters
    // can be described, and then still goes through ExecuteDirect.
    const bool described = prepared || command.HasTimestamp(false);
    if (!reusePrepared) {
        if (!statement.Attach(this)) {
            return false;
        }
        if (described) {
            if (!statement.Prepare(command.GetText())) {
                return false;
            }
            // A text prepared just for a time stamp is not marked as done, so its next run
            // prepares it again if its values then call for it.
            if (command.IsPrepared()) {
                command.SetPreparedDone();
            }
        }
    }
    // Bound for each run: how a time stamp goes depends on its value.
    if (!statement.BindParameters(command)) {
        return false;
    }
    return prepared ? statement.ExecutePrepared() : statement.ExecuteDirect(command.GetText());
}

bool ODBC_Connection::Tables(OdbcStatement& statement, const TextString& qualifier,
                             const TextString& owner, const TextString& name,
                             const TextString& types) {
    return statement.Attach(this) && statement.CatalogTables(qualifier, owner, name, types);
}

bool ODBC_Connection::TablesOfKinds(OdbcStatement& statement, const TextString& qualifier,
                                    const TextString& owner, const TextString& name, int kinds) {
    // Bit n of the kinds selects kKindNames[n]; kAllKinds asks for every type.
    static constexpr const char* kKindNames[] = {"'TABLE'", "'VIEW'", "'SYSTEM TABLE'", "'ALIAS'",
                                                 "'SYNONYM'"};
    constexpr int kKindCount = static_cast<int>(std::size(kKindNames));
    // The bit after the last name: with five names it is 32. It outranks the others, so 35 asks
    // for every type just as 32 does.
    constexpr int kAllKinds = 1 << kKindCount;
    TextString types;
    // Kinds 3 gives the list 'TABLE','VIEW' with its quotes. Kinds 0 selects no name and leaves
    // the list empty, which makes the same call as kAllKinds.
    if ((kinds & kAllKinds) == 0) {
        for (int bit = 0; bit < kKindCount; ++bit) {
            if ((kinds & (1 << bit)) != 0) {
                if (types.IsNotEmpty()) {
                    types.AppendChar(',');
                }
                types.Append(kKindNames[bit]);
            }
        }
    }
    return Tables(statement, qualifier, owner, name, types);
}

bool ODBC_Connection::Columns(OdbcStatement& statement, const TextString& qualifier,
                              const TextString& owner, const TextString& table,
                              const TextString& column) {
    return statement.Attach(this) && statement.CatalogColumns(qualifier, owner, table, column);
}

bool ODBC_Connection::PrimaryKeys(OdbcStatement& statement, const TextString& qualifier,
                                  const TextString& owner, const TextString& table) {
    return statement.Attach(this) && statement.CatalogPrimaryKeys(qualifier, owner, table);
}

// Describes a column from the first row of the catalog's answer, without running a query on the
// table. No row, or a type without a C type, gives false, and the description may be partly filled
// then.
bool ODBC_Connection::DescribeByCatalog(OdbcColumnInfo& description, const TextString& qualifier,
                                        const TextString& owner, const TextString& table,
                                        const TextString& column) {
    OdbcStatement statement;
    if (!Columns(statement, qualifier, owner, table, column)) {
        return false;
    }
    // Indexed by the catalog's own column numbers, which start at 1, so the entries below 5 stay
    // null.
    OdbcColumnValue* columns[13] = {};
    for (int number = 5; number <= 12; ++number) {
        columns[number] = statement.Bind(number, nullptr);
        if (columns[number] == nullptr) {
            return false;
        }
    }
    TextString error;
    const OdbcColumnValue* truncated = nullptr;
    if (!statement.Fetch(&error, &truncated)) {
        return false;
    }
    int32_t nullable = 0;
    // By the ODBC layout of SQLColumns, column 5 is the data type, 7 the size, 8 the length in
    // bytes, 9 the decimal digits and 11 the nullability. GetLong sets 0 for a null value, so a
    // type without decimal digits gets scale 0.
    columns[5]->GetLong(description.sqlType);
    columns[7]->GetLong(description.precision);
    columns[8]->GetLong(description.bufferLength);
    int32_t scale = 0;
    columns[9]->GetLong(scale);
    description.scale = scale;
    columns[11]->GetLong(nullable);
    // ODBC also knows 2, nullability unknown, which counts as not nullable here.
    description.nullable = nullable == 1;
    description.number = 0;
    description.name = column;
    // Runs last because it needs the type, precision and scale. It replaces the buffer length read
    // above for every type it supports.
    return description.DeriveCType();
}

// Open sends whatever this puts into uncoded, so a derived class can override it to turn a stored
// form into the real password. Here the password goes out unchanged.
void ODBC_Connection::GetUncodedPassword(const TextString& /*dataSource*/,
                                         const TextString& /*user*/, const TextString& password,
                                         TextString& uncoded) {
    uncoded = password;
}

// A statement is listed once however often it attaches. The list does not own the statements:
// Close closes them but deletes none.
void ODBC_Connection::AddStatement(OdbcStatement* statement) {
    if (std::find(statements.begin(), statements.end(), statement) == statements.end()) {
        statements.push_back(statement);
    }
}

// Removing a statement that is not listed does nothing.
void ODBC_Connection::RemoveStatement(OdbcStatement* statement) {
    std::erase(statements, statement);
}
