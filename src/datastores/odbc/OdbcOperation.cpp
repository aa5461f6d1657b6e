/*
 * Runs SQL for one named connection of a script program and hands the results back to script
 * variables or to objects. ExecuteSql builds a command from buffer fields and listed values, and
 * leaves behind either an open result with bound columns or a kept failure text; Fetch and
 * FetchObj then consume whichever is there, row by row through FetchRow. The bound column values
 * belong to the statement, so the column list is emptied before the statement is closed or run
 * again. Tables and Fields use statements of their own and so leave a pending result in place.
 * Outcomes travel as status text.
 */
#include "datastores/odbc/OdbcOperation.h"

#include <algorithm>
#include <limits>

#include "datastores/RowBuffer.h"
#include "datastores/objects/ObjectStore.h"
#include "datastores/odbc/OdbcConnectionList.h"
#include "datastores/odbc/OdbcEnvironment.h"
#include "datastores/odbc/OdbcSqlCommand.h"
#include "foundation/DebugTracer.h"
#include "language/ScriptVariable.h"
#include "platform/text/DecimalReading.h"

namespace {

constexpr const char* kTraceName = "OdbcOperation";
// Pool for the objects of FetchObj when the target names none.
constexpr const char* kDefaultPool = "ODBC_POOL";
// Highest column number that Fields reads from the ODBC column catalog, where column 11 is
// NULLABLE. The array there has one element more, so that it can be indexed by the ODBC number,
// which starts at 1.
constexpr int kFieldDetailColumns = 11;
// The column size of a time stamp with its fraction to the microsecond
// ("yyyy-mm-dd hh:mm:ss.ffffff"); a smaller size tells the driver to drop the fraction or even
// the seconds.
constexpr int32_t kTimestampColumnSize = 26;

// The error text is kept per thread and later ODBC calls may replace it, so this must run right
// after the call that failed, on the same thread.
void ReportLastError(TextString& status) {
    status.Assign(OdbcEnvironment::GetLastError());
}

OdbcColumnInfo DescriptionOf(int sqlType, int32_t precision) {
    OdbcColumnInfo info;
    info.sqlType = sqlType;
    info.precision = precision;
    // Comes after the SQL type and precision are filled in, because the description itself is all
    // it has to work from.
    info.DeriveCType();
    return info;
}

// The parameter description of a value of the SQL type; the precision is a character value's
// length.
OdbcColumnInfo ParameterDescriptionOf(int sqlType, int32_t length) {
    switch (sqlType) {
        case kSqlChar:
            // An empty value still gets a column size of 1, so a character parameter is never
            // described with size 0.
            return DescriptionOf(sqlType, std::max(length, 1));
        case kSqlTimestamp:
            return DescriptionOf(sqlType, kTimestampColumnSize);
        default:
            return DescriptionOf(sqlType, 0);
    }
}

// Kinds without a case of their own go as character data. CheckValueLengths and AddValueParameters
// both decide through this function, so a new kind added here also changes which values are
// checked for length.
int SqlTypeOfKind(int kind) {
    switch (kind) {
        case OdbcSqlValue::kInteger:
            return kSqlInteger;
        case OdbcSqlValue::kDate:
            return kSqlDate;
        case OdbcSqlValue::kTime:
            return kSqlTime;
        case OdbcSqlValue::kTimestamp:
            return kSqlTimestamp;
        case OdbcSqlValue::kFloat:
            return kSqlFloat;
        default:
            return kSqlChar;
    }
}

// The digits of an INTEGER value beyond the 32-bit range, which goes as a BIGINT; false for a
// value that a 32-bit parameter takes or refuses.
bool WideIntegerDigits(const TextString& text, TextString& digits) {
    // Text that is no integer, or lies outside 64 bits, also gives false: the value then stays an
    // INTEGER parameter, and SetText decides on it. For example 2147483647 gives false, while
    // 2147483648 gives true with those digits.
    int64_t number = 0;
    if (!platform::ReadIntegerText(text.GetView(), std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::max(), number) ||
        (number >= std::numeric_limits<int32_t>::min() &&
         number <= std::numeric_limits<int32_t>::max())) {
        return false;
    }
    digits.Clear();
    digits.AppendInt64(number);
    return true;
}

// With keys true and nonKeys false only key fields pass. With both false nothing would pass, which
// is why ExecuteSql turns that case into both true.
bool IsWanted(const HashField& field, bool keys, bool nonKeys) {
    return field.IsKey() ? keys : nonKeys;
}

}  // namespace

// Keeps a pointer to the list and gives the statement one to the list's cancel setting, so the
// list must outlive this operation. The name is stored trimmed and in upper case (" main " becomes
// "MAIN"); a comparison with GetName() has to use that form.
OdbcOperation::OdbcOperation(const TextString& newName, OdbcConnectionList& list)
    : name(newName), list(&list) {
    statement.SetCancelOnStop(&list.CancelOnStop());
    name.Trim();
    name.MakeUpper();
}

// A connection still open here is committed, or rolled back if it was connected that way, and an
// error in doing so is dropped. A caller that wants neither must call CloseWithoutCommit first.
OdbcOperation::~OdbcOperation() {
    Disconnect();
}

// Leaves the status untouched when connected, so callers set their own "OK" afterwards.
bool OdbcOperation::CheckConnected(TextString& status) const {
    if (connection.IsConnected()) {
        return true;
    }
    status.Assign("ODBC internal connection '");
    status.Append(name);
    status.Append("' is not connected to a data source");
    return false;
}

void OdbcOperation::Connect(TextString& status, const TextString& source, const TextString& user,
                            const TextString& password, bool rollback, int32_t maximumLength,
                            bool autoCommit, bool noAutoCommit) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName,
                "Connect() start source=%s userid=%s rollback_flag=%ld maxlength=%ld "
                "autocommit_flag=%ld noautocommit_flag=%ld",
                source.GetText(), user.GetText(), static_cast<long>(rollback),
                static_cast<long>(maximumLength), static_cast<long>(autoCommit),
                static_cast<long>(noAutoCommit));
    rollbackAtDisconnect = rollback;
    sqlFailure.Clear();
    OdbcEnvironment& environment = OdbcEnvironment::Instance();
    // The maximum is shared by the whole process and is only raised here, never lowered. The
    // comparison is unsigned: -1 counts as 4294967295, so it replaces 32700, and
    // CheckValueLengths, which reads the maximum as unsigned too, then lets any length through.
    if (static_cast<uint32_t>(maximumLength) >
        static_cast<uint32_t>(environment.GetMaximumLength())) {
        environment.SetMaximumLength(maximumLength);
    }
    // Set before the connection is opened. When both flags are given, noAutoCommit wins; with
    // neither, the connection keeps the setting it has.
    if (noAutoCommit) {
        connection.SetAutoCommit(false);
    } else if (autoCommit) {
        connection.SetAutoCommit(true);
    }
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Connect() Open start");
    const bool opened = connection.Open(source, user, password);
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Connect() Open end ok=%ld",
                static_cast<long>(opened));
    if (opened) {
        status.Assign("OK");
    } else {
        ReportLastError(status);
    }
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Connect() - end error_msg=%s", status.GetText());
}

// Without a connection there is nothing to end, and the result is true.
bool OdbcOperation::Disconnect(TextString* error) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Disconnect() start");
    if (!connection.IsConnected()) {
        return true;
    }
    const bool ended = rollbackAtDisconnect ? connection.Rollback() : connection.Commit();
    // The error text is copied before closing, since the calls made while closing may record a
    // result of their own in its place.
    if (!ended && error != nullptr) {
        error->Assign(OdbcEnvironment::GetLastError());
    }
    CloseWithoutCommit();
    return ended;
}

// The order matters: the columns point to values owned by the statement, so they go first, and the
// statement is closed while its connection is still there.
void OdbcOperation::CloseWithoutCommit() {
    sqlFailure.Clear();
    resultColumns.clear();
    resultColumnCount = 0;
    statement.Close();
    connection.Close();
}

// Touches neither the statement nor the bound columns. Whether rows of an open result can still be
// fetched after a commit or rollback depends on the driver's cursor behaviour.
void OdbcOperation::Commit(TextString& status) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Commit() start");
    if (!CheckConnected(status)) {
        return;
    }
    if (connection.Commit()) {
        status.Assign("OK");
    } else {
        ReportLastError(status);
    }
}

void OdbcOperation::Rollback(TextString& status) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Rollback() start");
    if (!CheckConnected(status)) {
        return;
    }
    if (connection.Rollback()) {
        status.Assign("OK");
    } else {
        ReportLastError(status);
    }
}

// ---- SQL ----

void OdbcOperation::ExecuteSql(TextString& status, const TextString& nullText,
                               const TextString& sqlText, RowBuffer* buffer, bool keys,
                               bool nonKeys, bool like) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName,
                "ExecuteSql() start null_text=%s sql_statement=%s keys=%ld nonkeys=%ld "
                "likeflag=%ld",
                nullText.GetText(), sqlText.GetText(), static_cast<long>(keys),
                static_cast<long>(nonKeys), static_cast<long>(like));
    if (!CheckConnected(status)) {
        return;
    }
    // The statement ends the result of the one before it, whatever its outcome.
    resultColumns.clear();
    // An unconnected call has already returned by now, so it leaves the earlier columns and any
    // kept failure as they were.
    resultColumnCount = 0;
    sqlFailure.Clear();
    // Checked before a command is built, so an overlong value stops the statement before anything
    // reaches the driver.
    if (!CheckValueLengths(status)) {
        FailSql(status);
        return;
    }
    OdbcSqlCommand command(sqlText);
    // Number of the last parameter added, carried through both steps. With three buffer fields and
    // two listed values, the fields become parameters 1 to 3 and the values 4 and 5, so the
    // markers in the SQL text must follow that order.
    int number = 0;
    if (buffer != nullptr) {
        // Naming neither group means the whole buffer.
        if (!keys && !nonKeys) {
            keys = true;
            nonKeys = true;
        }
        AddBufferParameters(command, *buffer, keys, nonKeys, number);
    }
    if (!AddValueParameters(command, nullText, number, status)) {
        FailSql(status);
        return;
    }
    if (connection.Execute(command, statement)) {
        BindResultColumns();
        status.Assign("OK");
    } else {
        ReportLastError(status);
        FailSql(status);
    }
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "ExecuteSql() end");
}

// Closing the statement keeps a later FETCH from reading rows of an earlier result. The kept text
// doubles as the flag for ReportFailedSql: empty means that no failure is waiting.
void OdbcOperation::FailSql(const TextString& status) {
    statement.Close();
    sqlFailure = status;
}

bool OdbcOperation::ReportFailedSql(TextString& status) {
    if (sqlFailure.IsEmpty()) {
        return false;
    }
    status.Assign("No rows: the SQL statement failed: ");
    status.Append(sqlFailure);
    sqlFailure.Clear();
    return true;
}

void OdbcOperation::AddBufferParameters(OdbcSqlCommand& command, RowBuffer& buffer, bool keys,
                                        bool nonKeys, int& number) {
    const HashFile& file = buffer.GetHashFile();
    TextString text;
    // Field ordinals start at 1. Parameters are numbered only for the wanted fields, so with keys
    // only, fields 1 and 4 become parameters 1 and 2.
    for (int ordinal = 1; ordinal <= file.GetFieldCount(); ++ordinal) {
        const HashField& field = *file.GetField(ordinal);
        if (IsWanted(field, keys, nonKeys)) {
            // The description has to come first: it also fills the text that SetFieldParameter
            // passes on, and the character and binary sizes are taken from that text.
            OdbcColumnInfo info = FieldParameterInfo(field, text);
            info.name.Assign("Field \"");
            info.name.Append(field.GetName());
            info.name.AppendChar('"');
            SetFieldParameter(*command.AddParameter(++number, info), field, text);
        }
    }
}

OdbcColumnInfo OdbcOperation::FieldParameterInfo(const HashField& field, TextString& text) {
    text.Clear();
    switch (field.GetType()) {
        case kIntegerField:
            return DescriptionOf(kSqlInteger, 0);
        case kHugeField: {
            // The whole 64-bit value goes as text, never through a double.
            int64_t value = 0;
            field.GetHuge(value);
            text.AppendInt64(value);
            // 20 is the length of the longest 64-bit value as text, -9223372036854775808 with its
            // sign.
            return DescriptionOf(kSqlBigint, 20);
        }
        case kFloatField:
            return DescriptionOf(kSqlDouble, 0);
        case kTimeField:
            return DescriptionOf(kSqlTime, 0);
        case kDateField:
            return DescriptionOf(kSqlDate, 0);
        case kTimestampField:
            return ParameterDescriptionOf(kSqlTimestamp, 0);
        case kBinaryField:
            text.AssignBytes(field.GetRawData(), field.GetRawLength());
            // An empty binary or character value goes as a single blank, which keeps the described
            // length at 1 or more.
            if (text.IsEmpty()) {
                text.AppendChar(' ');
            }
            return DescriptionOf(kSqlLongvarbinary, text.GetLength());
        default:
            field.GetText(text);
            // Trailing blanks would become part of the pattern, so they go before the wildcard is
            // added: "SMI   " becomes "SMI%". A blank field becomes "%", which in SQL matches
            // every value that is not null.
            if (field.IsLike()) {
                text.TrimRight();
                text.AppendChar('%');
            }
            if (text.IsEmpty()) {
                text.AppendChar(' ');
            }
            return DescriptionOf(kSqlChar, text.GetLength());
    }
}

void OdbcOperation::SetFieldParameter(OdbcColumnValue& parameter, const HashField& field,
                                      const TextString& text) {
    // Tested before the types, so a null field is sent as null whatever text FieldParameterInfo
    // prepared for it.
    if (field.IsNull()) {
        parameter.SetNull();
        return;
    }
    switch (field.GetType()) {
        case kIntegerField: {
            int32_t value = 0;
            field.GetInteger(value);
            parameter.SetLong(value);
            break;
        }
        case kFloatField: {
            double value = 0;
            field.GetDouble(value);
            parameter.SetDouble(value);
            break;
        }
        case kTimeField: {
            TimeStruct time;
            field.GetTime(time);
            parameter.SetTime(time);
            break;
        }
        case kDateField: {
            DateStruct date;
            field.GetDate(date);
            parameter.SetDate(date);
            break;
        }
        case kTimestampField: {
            TimestampStruct stamp;
            field.GetTimestamp(stamp);
            parameter.SetTimestamp(stamp);
            break;
        }
        // Takes the types that FieldParameterInfo turned into text: 64-bit integers, binary and
        // character fields. A type given a case in one of the two functions needs a matching one
        // in the other.
        default:
            parameter.SetText(text);
            break;
    }
}

bool OdbcOperation::CheckValueLengths(TextString& status) const {
    const auto maximum = static_cast<uint32_t>(OdbcEnvironment::Instance().GetMaximumLength());
    int number = 0;
    for (const OdbcSqlValue& value : list->GetSqlValues()) {
        ++number;
        // Only values sent as character data are measured, and the maximum itself is still
        // allowed. With a maximum of 32700, a third value of 32701 characters gives "Value 3 is
        // longer than the maximum data length (32700)".
        if (SqlTypeOfKind(value.kind) == kSqlChar &&
            static_cast<uint32_t>(value.text.GetLength()) > maximum) {
            status.Assign("Value ");
            status.AppendNumber(number);
            status.Append(" is longer than the maximum data length (");
            status.AppendNumber(static_cast<int32_t>(maximum));
            status.Append(")");
            return false;
        }
    }
    return true;
}

// Two counters run side by side: valueNumber counts the listed values and appears in messages,
// while number goes on from the buffer's parameters. After three fields, value 1 is parameter 4.
bool OdbcOperation::AddValueParameters(OdbcSqlCommand& command, const TextString& nullText,
                                       int& number, TextString& status) {
    int32_t valueNumber = 0;
    TextString digits;
    for (const OdbcSqlValue& value : list->GetSqlValues()) {
        ++valueNumber;
        int sqlType = SqlTypeOfKind(value.kind);
        const TextString* text = &value.text;
        // Only integers beyond 32 bits change type: 3000000000 goes as BIGINT from its rewritten
        // digits, 42 stays INTEGER with its text as given.
        if (value.kind == OdbcSqlValue::kInteger && WideIntegerDigits(value.text, digits)) {
            sqlType = kSqlBigint;
            text = &digits;
        }
        OdbcColumnInfo info = ParameterDescriptionOf(sqlType, text->GetLength());
        info.name.Assign("Value ");
        info.name.AppendNumber(valueNumber);
        OdbcColumnValue& parameter = *command.AddParameter(++number, info);
        // The original value is compared, not the rewritten digits. With an empty null text the
        // test is off, so an empty value is then sent as a value and not as null.
        if (nullText.IsNotEmpty() && value.text.IsEqual(nullText.GetText())) {
            parameter.SetNull();
        } else if (!parameter.SetText(*text)) {
            status.Assign("Value ");
            status.AppendNumber(valueNumber);
            status.Append(" does not fit its parameter");
            return false;
        }
    }
    return true;
}

void OdbcOperation::BindResultColumns() {
    resultColumnCount = statement.ResultColumnCount();
    // Sized once before the loop, so the address of each description handed to Bind is not moved
    // by later growth. A column that cannot be described or bound keeps a null value pointer, and
    // ColumnText shows it as null.
    resultColumns.resize(static_cast<size_t>(resultColumnCount));
    for (int number = 1; number <= resultColumnCount; ++number) {
        OdbcResultColumn& column = resultColumns[static_cast<size_t>(number - 1)];
        if (statement.Describe(column.info, number)) {
            column.value = statement.Bind(number, &column.info);
        }
    }
}

// ---- FETCH ----

bool OdbcOperation::FetchRow(TextString& status, bool& cut) {
    const OdbcColumnValue* truncated = nullptr;
    const bool fetched = statement.Fetch(&fetchError, &truncated);
    // The flag is never reset here; callers start it at false for a whole run of fetches. If row 1
    // is cut and the rows end after row 3, the status still holds the message about the cut and
    // not "EOT".
    if (truncated != nullptr) {
        truncated->AssignTruncatedStatus(status);
        cut = true;
    }
    if (fetchError.IsNotEmpty()) {
        status.Assign(fetchError.GetText());
    } else if (!fetched && !cut) {
        status.Assign("EOT");
    }
    return fetched;
}

void OdbcOperation::ColumnText(const OdbcResultColumn& column, const TextString& nullText,
                               TextString& text) const {
    if (column.value == nullptr || column.value->IsNull()) {
        text = nullText;
    } else {
        column.value->GetText(text);
    }
}

void OdbcOperation::Fetch(TextString& status, const OdbcFetchLayout& layout) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Fetch() start");
    if (!CheckConnected(status)) {
        return;
    }
    status.Assign("OK");
    TextString separator;
    if (!layout.noSeparator) {
        separator = layout.separator.IsEmpty() ? TextString(";") : layout.separator;
    }
    const std::vector<ScriptVariable*>& variables = list->GetFetchVariables();
    // Cleared before a kept failure is reported, so the variables hold no rows of an earlier FETCH
    // next to the failure status.
    for (ScriptVariable* variable : variables) {
        variable->Clear();
    }
    if (ReportFailedSql(status)) {
        return;
    }
    // Describes the result without fetching a row. Each result column adds one line to up to five
    // variables: name, SQL type, precision, scale and nullability. With two variables only name
    // and type are given.
    if (layout.columns) {
        for (const OdbcResultColumn& column : resultColumns) {
            const size_t count = std::min<size_t>(variables.size(), 5);
            for (size_t n = 0; n < count; ++n) {
                line.Clear();
                switch (n) {
                    case 0:
                        line = column.info.name;
                        break;
                    case 1:
                        line.AppendNumber(column.info.sqlType);
                        break;
                    case 2:
                        line.AppendNumber(column.info.precision);
                        break;
                    case 3:
                        line.AppendNumber(column.info.scale);
                        break;
                    default:
                        line.Assign(column.info.nullable ? "NULLABLE" : "");
                        break;
                }
                variables[n]->AppendLine(line);
            }
        }
        return;
    }
    int32_t rows = 0;
    bool cut = false;
    // Without the all flag one row is read and the status stays "OK". With it and no limit, the
    // loop runs to the end, so a complete read finishes with "EOT". With a limit of 3 it stops
    // after the third row without trying a fourth, so the end is not yet noticed.
    while (FetchRow(status, cut)) {
        DistributeRow(layout, separator);
        ++rows;
        if (!layout.all || (layout.maximumRows > 0 && rows >= layout.maximumRows)) {
            break;
        }
    }
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Fetch() end");
}

// Gives each variable one column, and the last variable all that remain. Columns a, b, c over two
// variables with ";" give "a" and "b;c"; with endSeparator they give "a;" and "b;c;". Variables
// beyond the number of columns get no line for the row.
void OdbcOperation::DistributeRow(const OdbcFetchLayout& layout, const TextString& separator) {
    const std::vector<ScriptVariable*>& variables = list->GetFetchVariables();
    size_t current = 0;
    line.Clear();
    for (size_t n = 0; n < resultColumns.size() && current < variables.size(); ++n) {
        ColumnText(resultColumns[n], layout.nullText, columnText);
        const bool lastColumn = n + 1 == resultColumns.size();
        const bool lastVariable = current + 1 == variables.size();
        if (layout.trim) {
            columnText.Trim();
        }
        // Replaces separators inside the value before the real one is appended, so that the line
        // can be split again. It also comes before quoting, so the quotes enclose the final text.
        // With noSeparator the separator is empty and nothing is replaced.
        if (layout.changeSeparator.IsNotEmpty() && separator.IsNotEmpty()) {
            columnText.Replace(separator.GetText(), layout.changeSeparator.GetText(), true);
        }
        if (layout.quote) {
            columnText.Quote(false, false);
        }
        line.Append(columnText);
        if (layout.endSeparator || (!lastColumn && lastVariable)) {
            line.Append(separator);
        }
        // The line is held back only while the last variable is still collecting columns; in the
        // other cases it is complete and stored.
        if (lastColumn || !lastVariable) {
            variables[current]->AppendLine(line);
            if (!lastVariable) {
                ++current;
                line.Clear();
            }
        }
    }
}

void OdbcOperation::FetchObj(TextString& status, const OdbcObjectTarget& target,
                             ObjectStore& store) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "FetchObj() start");
    // Both checks set the status themselves when they stop the call, so "OK" may only be assigned
    // after them.
    if (!CheckConnected(status) || ReportFailedSql(status)) {
        return;
    }
    status.Assign("OK");
    const char* pool = target.poolName.IsEmpty() ? kDefaultPool : target.poolName.GetText();
    const char* tagName = target.tagName.IsEmpty() ? nullptr : target.tagName.GetText();
    int32_t rows = 0;
    bool cut = false;
    while (FetchRow(status, cut)) {
        const int32_t id =
            store.CreateObject(pool, target.parentId, tagName, target.tagValue.GetText(), nullptr);
        if (id == 0) {
            break;
        }
        // Each row becomes one object, with a field per result column under the column's name.
        // Trailing blanks are removed in every case, unlike in Fetch, where trimming is a choice.
        for (const OdbcResultColumn& column : resultColumns) {
            ColumnText(column, target.nullText, columnText);
            columnText.TrimRight();
            store.SetFieldValue(id, column.info.name.GetText(), columnText.GetText(), nullptr, true,
                                0);
        }
        ++rows;
        if (!target.all || (target.maximumRows > 0 && rows >= target.maximumRows)) {
            break;
        }
    }
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "FetchObj() end");
}

// ---- Catalog lists ----

void OdbcOperation::Tables(TextString& status, ScriptVariable& variable,
                           const TextString& qualifier, const TextString& owner,
                           const TextString& tableName, const TextString& tableTypes,
                           const TextString& delimiter) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Tables() start");
    variable.Clear();
    status.Assign("OK");
    OdbcStatement catalog;
    catalog.SetCancelOnStop(&list->CancelOnStop());
    if (!connection.Tables(catalog, qualifier, owner, tableName, tableTypes)) {
        ReportLastError(status);
        return;
    }
    const OdbcColumnValue* parts[3];
    // The first three columns of the ODBC table catalog are qualifier, owner and table name; all
    // three must be bound, as the loop below reads them without a check.
    for (int number = 1; number <= 3; ++number) {
        parts[number - 1] = catalog.Bind(number, nullptr);
        if (parts[number - 1] == nullptr) {
            status.Assign("Cannot perform table lookup on this system");
            return;
        }
    }
    // Both branches yield a temporary, a given delimiter being copied, and the const reference
    // keeps it alive to the end of the method.
    const TextString& joint = delimiter.IsEmpty() ? TextString(".") : delimiter;
    TextString error;
    while (catalog.Fetch(&error, nullptr)) {
        line.Clear();
        for (int part = 0; part < 2; ++part) {
            parts[part]->GetText(columnText);
            // An empty qualifier or owner is left out together with its delimiter: "SALES", "" and
            // "ORDERS" give "SALES.ORDERS".
            if (columnText.IsNotEmpty()) {
                line.Append(columnText);
                line.Append(joint);
            }
        }
        parts[2]->GetText(columnText);
        line.Append(columnText);
        variable.AppendLine(line);
    }
    // Lines read before the failure stay in the variable, so a status other than "OK" can come
    // with a partial list. A normal end leaves "OK", not "EOT".
    if (error.IsNotEmpty()) {
        status = error;
    }
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Tables() end");
}

void OdbcOperation::Fields(TextString& status, ScriptVariable& variable,
                           const TextString& qualifier, const TextString& owner,
                           const TextString& tableName, const TextString& separator, bool details) {
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Fields() start");
    variable.Clear();
    status.Assign("OK");
    OdbcStatement catalog;
    catalog.SetCancelOnStop(&list->CancelOnStop());
    // The pattern "%" asks for all columns of the tables that match.
    if (!connection.Columns(catalog, qualifier, owner, tableName, TextString("%"))) {
        ReportLastError(status);
        return;
    }
    const OdbcColumnValue* columns[kFieldDetailColumns + 1] = {};
    // Binding starts at 4, the column name, so elements 0 to 3 stay null and must not be read. All
    // up to 11 are bound even when only names are wanted.
    for (int number = 4; number <= kFieldDetailColumns; ++number) {
        columns[number] = catalog.Bind(number, nullptr);
        if (columns[number] == nullptr) {
            ReportLastError(status);
            return;
        }
    }
    const TextString& joint = separator.IsEmpty() ? TextString(",") : separator;
    TextString error;
    int32_t number = 0;
    while (catalog.Fetch(&error, nullptr)) {
        columns[4]->GetText(line);
        // The order differs from the catalog's: name, type name, size, decimal digits,
        // nullability, then the numeric SQL type. A required integer column could read
        // "ID,INTEGER,10,0,NOT NULL,4".
        if (details) {
            line.Append(joint);
            columns[6]->GetText(columnText);
            line.Append(columnText);
            for (int column : {7, 9}) {
                line.Append(joint);
                columns[column]->GetLong(number);
                line.AppendNumber(number);
            }
            line.Append(joint);
            columns[11]->GetLong(number);
            line.Append(number == 1 ? "" : "NOT NULL");
            line.Append(joint);
            columns[5]->GetLong(number);
            line.AppendNumber(number);
        }
        variable.AppendLine(line);
    }
    if (error.IsNotEmpty()) {
        status = error;
    }
    FRELK_TRACE(DebugTracer::kOdbc, kTraceName, "Fields() end");
}
