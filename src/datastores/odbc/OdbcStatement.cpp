/*
 * Runs SQL and catalog queries on one ODBC statement handle and reads the result rows into column
 * buffers bound to it. Attach allocates the handle and registers the statement with its
 * connection; Close undoes both. Executes and catalog calls go through Executed, which clears the
 * end flag on success, and Fetch then reads rows until the end or a failure sets it again.
 * Executes, fetches, preparing and describing a parameter pass through CallDriver, which can
 * refuse them once the run is stopped. Buffers given to the driver are read or filled later, so
 * they have to stay in place after the bind call returns.
 */
#include "datastores/odbc/OdbcStatement.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <type_traits>

#include "datastores/odbc/ODBC_Connection.h"
#include "datastores/odbc/OdbcCancelOnStop.h"
#include "datastores/odbc/OdbcDriverManager.h"
#include "datastores/odbc/OdbcEnvironment.h"
#include "datastores/odbc/OdbcSqlCommand.h"
#include "platform/odbc/OdbcColumnName.h"
#include "platform/odbc/OdbcTimestampFraction.h"

// The driver reads and writes lengths through SQLLEN pointers, and BoundText::length is handed
// over as one. Where the two types differ, the build stops here.
static_assert(std::is_same_v<SQLLEN, long>, "length indicators are kept as long");

namespace {

constexpr SQLULEN kNumericSizeLimit = 15;
constexpr const char* kStoppedText = "Statement cancelled: the program was stopped";

// For the catalog calls: a null argument leaves that name unrestricted, whereas an empty string
// would be a condition of its own. The cast drops const because ODBC declares its input texts
// without it.
SQLCHAR* OrNull(const TextString& text) {
    return text.IsEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.GetText()));
}

SQLSMALLINT LengthOf(const TextString& text) {
    return text.IsEmpty() ? 0 : SQL_NTS;
}

// A statement that changes no row (an UPDATE or DELETE that matched nothing) ran fine.
SQLRETURN RanWithoutRows(SQLRETURN result) {
    // Used for executes only. Fetch has to see SQL_NO_DATA itself, since there it means the end of
    // the rows.
    return result == SQL_NO_DATA ? SQL_SUCCESS : result;
}

}  // namespace

OdbcStatement::~OdbcStatement() {
    Close();
}

// A null connection leaves the present attachment as it is. Past that check the old handle is
// given up first, so a failed allocation leaves the statement unattached.
bool OdbcStatement::Attach(ODBC_Connection* newConnection) {
    if (newConnection == nullptr) {
        return false;
    }
    Close();
    SQLHSTMT newHandle = SQL_NULL_HSTMT;
    // There is no statement handle yet to ask, so the error is read from the connection's handle.
    if (!OdbcEnvironment::CheckResult(
            DriverManager().SQLAllocHandle(SQL_HANDLE_STMT, newConnection->GetHandle(), &newHandle),
            newConnection->GetHandle(), nullptr)) {
        return false;
    }
    handle = newHandle;
    connection = newConnection;
    connection->AddStatement(this);
    // Nothing has been executed on the new handle, so Fetch returns false until an execute or
    // catalog call succeeds.
    end = true;
    return true;
}

void OdbcStatement::Close() {
    // A null connection marks a statement that is not attached, which makes a second Close, or the
    // destructor after Close, do nothing.
    if (connection == nullptr) {
        return;
    }
    connection->RemoveStatement(this);
    // Freed before the columns: until then the driver holds the addresses of their buffers.
    DriverManager().SQLFreeHandle(SQL_HANDLE_STMT, handle);
    columns.clear();
    handle = nullptr;
    connection = nullptr;
    end = true;
}

// A statement without a result set, such as an UPDATE, also gives 0, so 0 alone does not tell a
// failure.
int OdbcStatement::ResultColumnCount() {
    if (handle == nullptr) {
        return 0;
    }
    SQLSMALLINT count = 0;
    if (!OdbcEnvironment::CheckResult(DriverManager().SQLNumResultCols(handle, &count), nullptr,
                                      handle)) {
        return 0;
    }
    return count;
}

// A driver may itself report -1 when it does not know the count, so -1 is not proof of a failure.
long OdbcStatement::RowCount() {
    if (handle == nullptr) {
        return -1;
    }
    SQLLEN count = 0;
    if (!OdbcEnvironment::CheckResult(DriverManager().SQLRowCount(handle, &count), nullptr,
                                      handle)) {
        return -1;
    }
    return count;
}

// Searched by column number, not by position: columns may be bound in any order and some not at
// all.
OdbcColumnValue* OdbcStatement::FindBound(int number) const {
    for (const auto& column : columns) {
        if (column->GetDescription().number == number) {
            return column.get();
        }
    }
    return nullptr;
}

bool OdbcStatement::Describe(OdbcColumnInfo& description, int number) {
    if (const OdbcColumnValue* bound = FindBound(number)) {
        description = bound->GetDescription();
        return true;
    }
    // Reset first, so a failed describe call leaves no values from the caller's earlier use.
    description = OdbcColumnInfo{};
    if (handle == nullptr) {
        return false;
    }
    std::string name;
    SQLSMALLINT sqlType = 0;
    SQLULEN precision = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = 0;
    // COLUMNS lists the name whole, and FETCH OBJ and FETCH BUFFER NAMED find fields by it.
    const SQLRETURN result = platform::DescribeWholeColumnName(
        name, [&](SQLCHAR* buffer, SQLSMALLINT size, SQLSMALLINT& nameLength) {
            return DriverManager().SQLDescribeCol(handle, static_cast<SQLUSMALLINT>(number), buffer,
                                                  size, &nameLength, &sqlType, &precision, &scale,
                                                  &nullable);
        });
    if (!OdbcEnvironment::CheckResult(result, nullptr, handle)) {
        return false;
    }
    description.number = number;
    description.name.Assign(name.c_str());
    description.sqlType = sqlType;
    // Capped before the narrowing: a driver reporting 4294967295 gives 2147483647, where a plain
    // cast would give -1.
    description.precision =
        static_cast<int32_t>(std::min<SQLULEN>(precision, static_cast<SQLULEN>(INT32_MAX)));
    description.scale = scale;
    // A column whose nullability the driver does not know counts as not nullable.
    description.nullable = nullable == SQL_NULLABLE;
    // Comes after the fields above are set; when it fails, the description still carries the
    // column's name and SQL type.
    if (!description.DeriveResultCType()) {
        OdbcEnvironment::SetLastError("Unsupported data format");
        return false;
    }
    return true;
}

// An existing binding wins: for a column already bound, the description passed in is ignored.
OdbcColumnValue* OdbcStatement::Bind(int number, const OdbcColumnInfo* description) {
    if (handle == nullptr) {
        return nullptr;
    }
    if (OdbcColumnValue* bound = FindBound(number)) {
        return bound;
    }
    OdbcColumnInfo info;
    if (description != nullptr) {
        info = *description;
    } else if (!Describe(info, number)) {
        return nullptr;
    }
    // The number asked for replaces the one in a caller's description, as FindBound later searches
    // by it.
    info.number = number;
    auto column = std::make_unique<OdbcColumnValue>(info, 4);
    // The driver keeps these pointers and writes through them at each fetch. The column lives on
    // the heap, so they stay valid when the list grows.
    if (!OdbcEnvironment::CheckResult(
            DriverManager().SQLBindCol(handle, static_cast<SQLUSMALLINT>(number),
                                       static_cast<SQLSMALLINT>(column->GetDescription().cType),
                                       column->GetData(), column->GetDataSize(),
                                       column->GetLengthPointer()),
            nullptr, handle)) {
        return nullptr;
    }
    // Listed only once the driver has accepted the buffer; a refused column is destroyed on return
    // and can be tried again.
    columns.push_back(std::move(column));
    return columns.back().get();
}

bool OdbcStatement::Fetch(TextString* error, const OdbcColumnValue** truncated) {
    if (error != nullptr) {
        error->Clear();
    }
    if (truncated != nullptr) {
        *truncated = nullptr;
    }
    if (handle == nullptr || end) {
        return false;
    }
    for (const auto& column : columns) {
        column->PrepareFetch();
    }
    int result = SQL_ERROR;
    // False here means the run was stopped and SQLFetch was not called; a failure of the driver
    // itself is checked further down.
    if (!CallDriver([this] { return DriverManager().SQLFetch(handle); }, result)) {
        if (error != nullptr) {
            error->Assign(OdbcEnvironment::GetLastError());
        }
        end = true;
        return false;
    }
    // Tested ahead of CheckResult, so that a normal end of rows leaves the error text empty.
    if (result == SQL_NO_DATA) {
        end = true;
        return false;
    }
    if (!OdbcEnvironment::CheckResult(result, nullptr, handle)) {
        if (error != nullptr) {
            error->Assign(OdbcEnvironment::GetLastError());
        }
        // A failure ends the reading for good: the next Fetch returns false at once, with its
        // error text cleared.
        end = true;
        return false;
    }
    for (const auto& column : columns) {
        if (column->ClampFetchedLength()) {
            // A cut number would read as another one: the row fails instead.
            if (column->GetDescription().IsNumberAsText()) {
                if (error != nullptr) {
                    error->Assign("Column '");
                    error->Append(column->GetName());
                    error->Append("' number does not fit its buffer");
                }
                end = true;
                return false;
            }
            // A later cut column replaces an earlier one: if the second and the fifth bound
            // columns are both cut, the fifth is reported.
            if (truncated != nullptr) {
                *truncated = column.get();
            }
        }
        column->NormaliseDecimal();
    }
    return true;
}

bool OdbcStatement::Prepare(const TextString& text) {
    int result = SQL_ERROR;
    // When the run is stopped, the result is not checked, so the text about the stop remains the
    // last error.
    return CallDriver(
               [&] {
                   return DriverManager().SQLPrepare(
                       handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.GetText())),
                       text.GetLength());
               },
               result) &&
           OdbcEnvironment::CheckResult(result, nullptr, handle);
}

// Parameters are numbered by their place in the command, whatever number their description holds.
// Binding stops at the first failure, with the earlier ones already bound.
bool OdbcStatement::BindParameters(OdbcSqlCommand& command) {
    // This frees the texts bound for the previous run, whose addresses the driver may still hold.
    // The new parameters must therefore be bound before the next execute.
    boundTexts.clear();
    int number = 0;
    TimestampStruct stamp;
    for (const auto& parameter : command.GetParameters()) {
        ++number;
        // A time stamp parameter whose value cannot be read as one takes the plain path.
        const bool bound =
            parameter->GetDescription().cType == kCTimestamp && parameter->GetTimestamp(stamp)
                ? BindTimestamp(number, *parameter, stamp)
                : BindParameter(number, *parameter);
        if (!bound) {
            return false;
        }
    }
    return true;
}

bool OdbcStatement::BindParameter(int number, OdbcColumnValue& parameter) {
    const OdbcColumnInfo& info = parameter.GetDescription();
    // Without a precision the buffer length stands in. Then a character type with precision 20 is
    // bound with size 21, and a NUMERIC with precision 38 is cut to the limit of 15.
    SQLULEN size = static_cast<SQLULEN>(info.precision != 0 ? info.precision : info.bufferLength);
    if (info.IsCharacterSqlType()) {
        ++size;
    }
    if (info.sqlType == kSqlNumeric || info.sqlType == kSqlDecimal) {
        size = std::min(size, kNumericSizeLimit);
    }
    // The value and its length are read at execute, not here, so the command that owns the
    // parameter must live until then. A negative buffer length goes as 0.
    return OdbcEnvironment::CheckResult(
        DriverManager().SQLBindParameter(
            handle, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT,
            static_cast<SQLSMALLINT>(info.cType), static_cast<SQLSMALLINT>(info.sqlType), size,
            static_cast<SQLSMALLINT>(info.scale), parameter.GetData(),
            std::max<SQLLEN>(info.bufferLength, 0), parameter.GetLengthPointer()),
        nullptr, handle);
}

// SQLDescribeParam needs a prepared text, so Prepare comes before this.
bool OdbcStatement::BindTimestamp(int number, OdbcColumnValue& parameter,
                                  const TimestampStruct& stamp) {
    SQLSMALLINT sqlType = 0;
    SQLULEN columnSize = 0;
    SQLSMALLINT decimalDigits = 0;
    SQLSMALLINT nullable = 0;
    int result = SQL_ERROR;
    if (!CallDriver(
            [&] {
                return DriverManager().SQLDescribeParam(handle, static_cast<SQLUSMALLINT>(number),
                                                        &sqlType, &columnSize, &decimalDigits,
                                                        &nullable);
            },
            result)) {
        return false;
    }
    // A driver that fails to describe the parameter is no error here: the outcome is passed on as
    // a flag, and the room found decides how the value goes.
    const platform::OdbcFractionRoom room =
        platform::OdbcFractionRoomOf(SQL_SUCCEEDED(result), sqlType, columnSize, decimalDigits);
    const std::string refusal =
        platform::TimestampRefusal(room, stamp.hour, stamp.minute, stamp.second, stamp.fraction);
    if (!refusal.empty()) {
        // Closed, the statement lets go of what the driver learnt describing it: the PostgreSQL
        // driver would keep that past the handle's release.
        DriverManager().SQLFreeStmt(handle, SQL_CLOSE);
        const std::string message =
            std::string(parameter.GetName().GetText()) + " does not fit its parameter: " + refusal;
        OdbcEnvironment::SetLastError(message.c_str());
        return false;
    }
    // A time stamp without a fraction goes as the struct, as it always went.
    if (!room.asText || stamp.fraction == 0) {
        return BindParameter(number, parameter);
    }
    // Each text has its own allocation because the driver keeps the addresses of both the
    // characters and the length. A short string stores its characters inside the object, so moving
    // it as the list grows would break the binding.
    auto& bound = *boundTexts.emplace_back(std::make_unique<BoundText>());
    bound.text = platform::OdbcTimestampText(stamp.year, stamp.month, stamp.day, stamp.hour,
                                             stamp.minute, stamp.second, stamp.fraction);
    bound.length = static_cast<long>(bound.text.size());
    // The parameter keeps the SQL type the driver described, and only the C type becomes text. A
    // text of 26 characters goes with 26 as column size, buffer length and length indicator.
    return OdbcEnvironment::CheckResult(
        DriverManager().SQLBindParameter(handle, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT,
                                         SQL_C_CHAR, sqlType, static_cast<SQLULEN>(bound.length), 0,
                                         bound.text.data(), bound.length, &bound.length),
        nullptr, handle);
}

// The return value tells only whether the call was made. A driver failure still returns true, so
// callers must look at the result as well.
template <class Call>
bool OdbcStatement::CallDriver(const Call& call, int& result) {
    if (cancel == nullptr) {
        result = call();
        return true;
    }
    // Each Begin that succeeds is matched by an End right after the call, so the handle is
    // announced only while the driver works on it.
    if (!cancel->Begin(handle)) {
        OdbcEnvironment::SetLastError(kStoppedText);
        return false;
    }
    result = call();
    cancel->End();
    return true;
}

template <class Call>
bool OdbcStatement::Executed(const Call& call) {
    int result = SQL_ERROR;
    const bool succeeded =
        CallDriver(call, result) && OdbcEnvironment::CheckResult(result, nullptr, handle);
    // Success clears the flag even for a statement without rows, such as an UPDATE, and a failure
    // also ends any earlier result.
    end = !succeeded;
    return succeeded;
}

// Needs a successful Prepare on this handle, with the parameters bound after it.
bool OdbcStatement::ExecutePrepared() {
    return Executed([this] { return RanWithoutRows(DriverManager().SQLExecute(handle)); });
}

bool OdbcStatement::ExecuteDirect(const TextString& text) {
    return Executed([&] {
        return RanWithoutRows(DriverManager().SQLExecDirect(
            handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.GetText())),
            text.GetLength()));
    });
}

// The tables come back as an ordinary result set, read with Bind and Fetch. When none matches, the
// call still succeeds and the first Fetch reports the end.
bool OdbcStatement::CatalogTables(const TextString& qualifier, const TextString& owner,
                                  const TextString& name, const TextString& types) {
    return Executed([&] {
        return DriverManager().SQLTables(handle, OrNull(qualifier), LengthOf(qualifier),
                                         OrNull(owner), LengthOf(owner), OrNull(name),
                                         LengthOf(name), OrNull(types), LengthOf(types));
    });
}

// By default ODBC reads owner, table and column as search patterns: A_B also matches AXB, unless
// the underscore is escaped.
bool OdbcStatement::CatalogColumns(const TextString& qualifier, const TextString& owner,
                                   const TextString& table, const TextString& column) {
    return Executed([&] {
        return DriverManager().SQLColumns(handle, OrNull(qualifier), LengthOf(qualifier),
                                          OrNull(owner), LengthOf(owner), OrNull(table),
                                          LengthOf(table), OrNull(column), LengthOf(column));
    });
}

// Unlike in the two calls above, the table name is no pattern here, so an underscore stands for
// itself.
bool OdbcStatement::CatalogPrimaryKeys(const TextString& qualifier, const TextString& owner,
                                       const TextString& table) {
    return Executed([&] {
        return DriverManager().SQLPrimaryKeys(handle, OrNull(qualifier), LengthOf(qualifier),
                                              OrNull(owner), LengthOf(owner), OrNull(table),
                                              LengthOf(table));
    });
}
