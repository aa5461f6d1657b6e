// The ODBC statements and the CONNECTED and SQLFORMAT functions, over the program's internal
// connections. No statement of the family stops the program: a STATUS variable receives the
// outcome at the statement's end, and without one the outcome goes unreported. Each procedure
// takes every option its statement can carry first.
#include <algorithm>
#include <limits>
#include <memory>

#include "datastores/RowBufferSet.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "datastores/odbc/OdbcConnectionList.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"

namespace {

// CONNECT falls back on this when MAXLENGTH comes out as zero or negative.
constexpr int32_t kDefaultMaximumLength = 32000;

// The STATUS clause: what the statement reports goes to the variable when the statement ends.
class StatusClause {
public:
    // TakeSlot gives null when the statement has no STATUS clause, and the destructor then drops
    // the text. Constructing the clause early means every later return still delivers what was
    // reported up to that point.
    StatusClause(ActionEnvironment& environment, int32_t index)
        : variable(environment.TakeSlot(index)) {}
    // A copy would write the same variable a second time when it went out of scope, possibly with
    // older text, so copying is ruled out.
    StatusClause(const StatusClause&) = delete;
    StatusClause& operator=(const StatusClause&) = delete;
    ~StatusClause() {
        // Runs on every way out of a Perform, early returns included. The variable is set once,
        // with the last text left in the clause; a statement that reported nothing sets it to an
        // empty text.
        if (variable != nullptr) {
            variable->SetText(text);
        }
    }

    TextString& Text() { return text; }

private:
    ScriptVariable* variable;
    TextString text;
};

// Every statement here reaches the same list through this call. It holds more than the
// connections: the SQL values, the kind for the next value and the fetch variables wait in it
// between one action and the next.
OdbcConnectionList& Connections(ActionEnvironment& environment) {
    return environment.Family<OdbcConnectionList>();
}

// Assign replaces what the status held, so an earlier "OK" is lost. For the name SALES the text
// becomes: ODBC internal name 'SALES' not currently connected to database.
void ReportUnknownName(const TextString& name, TextString& status) {
    status.Assign("ODBC internal name '");
    status.Append(name);
    status.Append("' not currently connected to database");
}

// The internal connection of that name; null with the status set when there is none.
OdbcOperation* FindConnection(ActionEnvironment& environment, const TextString& name,
                              TextString& status) {
    // Finding a name proves only that it is registered, not that the connection is open; callers
    // that need an open one also ask IsConnected.
    OdbcOperation* operation = Connections(environment).FindConnection(name);
    if (operation == nullptr) {
        ReportUnknownName(name, status);
    } else {
        // "OK" is set before the caller's real work, so it stands as the outcome unless the
        // operation called next overwrites it.
        status.Assign("OK");
    }
    return operation;
}

// The kind an AS clause sets for the next value.
void SetValueKind(ActionEnvironment& environment, int kind) {
    // The kind stays in the list until a VALUE action uses it and puts it back to kNone, so the AS
    // action has to run before its value is added.
    Connections(environment).SetValueKind(kind);
}

}  // namespace

// ODBC name CONNECT
void OdbcConnectAction::Perform(ActionEnvironment& environment) {
    const TextString user = environment.TakeText(OptionIndex::OdbcUserAction);
    const TextString source = environment.TakeText(OptionIndex::OdbcSourceAction);
    const TextString password = environment.TakeText(OptionIndex::OdbcPasswordAction);
    OptionNumbers numbers;
    // Whole32 does not stop at text it cannot accept: the refusal is remembered in numbers and
    // tested further down, once the remaining options and the name have been taken.
    int32_t maximumLength =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::OdbcMaxlengthAction), "MAXLENGTH");
    const bool rollback = environment.TakeFlag(OptionIndex::OdbcConnectRollbackAction);
    const bool autoCommit = environment.TakeFlag(OptionIndex::OdbcConnectAutocommitAction);
    const bool noAutoCommit = environment.TakeFlag(OptionIndex::OdbcConnectNoautocommitAction);
    StatusClause status(environment, OptionIndex::OdbcMessageAction);
    TextString name;
    PopText(name);
    // Tested only after PopText, so a refused number still leaves no operand of this statement on
    // the stack. An existing connection of that name is left untouched in this case.
    if (numbers.IsRefused()) {
        status.Text() = numbers.Refusal();
        return;
    }
    // A length of 0 becomes 32000, while 500 stays 500.
    if (maximumLength <= 0) {
        maximumLength = kDefaultMaximumLength;
    }
    OdbcConnectionList& connections = Connections(environment);
    OdbcOperation* operation = connections.FindConnection(name);
    // A name already in the list keeps its operation object and is only disconnected before it
    // connects again, so a name never gets a second entry here. That disconnect gets no status
    // text, so its outcome is not reported. A new operation is handed to the list, which owns it,
    // and is given the list itself because values and fetch variables are kept there.
    if (operation != nullptr) {
        operation->Disconnect();
    } else {
        operation = &connections.Register(std::make_unique<OdbcOperation>(name, connections));
    }
    // Without SOURCE the internal name, trimmed as names are, names the data source.
    TextString dataSource = source;
    // With no SOURCE, the name " Sales " connects to the data source "Sales". A SOURCE that is
    // present is passed on untrimmed.
    if (dataSource.IsEmpty()) {
        dataSource = name;
        dataSource.Trim();
    }
    operation->Connect(status.Text(), dataSource, user, password, rollback, maximumLength,
                       autoCommit, noAutoCommit);
}

// ODBC name DISCONNECT: a commit (or rollback) that fails is reported; the connection goes
// all the same.
void OdbcDisconnectAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment, OptionIndex::OdbcMessageAction);
    TextString name;
    PopText(name);
    OdbcOperation* operation = FindConnection(environment, name, status.Text());
    if (operation != nullptr) {
        // Disconnect has to come before Remove, since the operation pointer must not be used once
        // the list has let it go. The status text belongs to the clause, so a message written here
        // outlives the operation.
        operation->Disconnect(&status.Text());
        Connections(environment).Remove(operation);
    }
}

void OdbcCommitAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment, OptionIndex::OdbcMessageAction);
    TextString name;
    PopText(name);
    // The operation is not tested for being connected here; Commit gets the status text, which
    // already reads "OK", and may replace it.
    if (OdbcOperation* operation = FindConnection(environment, name, status.Text())) {
        operation->Commit(status.Text());
    }
}

void OdbcRollbackAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment, OptionIndex::OdbcMessageAction);
    TextString name;
    PopText(name);
    if (OdbcOperation* operation = FindConnection(environment, name, status.Text())) {
        operation->Rollback(status.Text());
    }
}

// ---- SQL and its VALUE clauses ----

void OdbcSqlAction::Perform(ActionEnvironment& environment) {
    // Declared first and therefore destroyed last, so the STATUS variable is set after the values
    // have been cleared.
    StatusClause status(environment, OptionIndex::OdbcMessageAction);
    const TextString nullText = environment.TakeText(OptionIndex::OdbcSqlNullAction);
    TextString bufferName = environment.TakeText(OptionIndex::OdbcSqlBufferAction);
    const bool keys = environment.TakeFlag(OptionIndex::BufferKeysAction);
    const bool nonKeys = environment.TakeFlag(OptionIndex::BufferNonkeysAction);
    const bool like = environment.TakeFlag(OptionIndex::BufferLikesAction);
    TextString sqlText;
    // Operands come off the stack in reverse order: the SQL text was pushed after the connection
    // name, so it is popped first. Swapping the two would look up a connection by the SQL text.
    PopText(sqlText);
    TextString name;
    PopText(name);
    OdbcConnectionList& connections = Connections(environment);
    OdbcOperation* operation = FindConnection(environment, name, status.Text());
    if (operation != nullptr) {
        bufferName.Trim();
        // Without a BUFFER clause, or with a blank one, ExecuteSql receives null and works without
        // a row buffer.
        RowBuffer* buffer =
            bufferName.IsEmpty() ? nullptr : environment.Family<RowBufferSet>().Find(bufferName);
        operation->ExecuteSql(status.Text(), nullText, sqlText, buffer, keys, nonKeys, like);
    }
    // The VALUE clauses serve this statement alone, run or not.
    connections.ClearSqlValues();
}

// VALUE expression
void OdbcSqlValueAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    OdbcConnectionList& connections = Connections(environment);
    // The value takes whatever kind is pending, and the reset afterwards keeps that kind from
    // reaching the next one. After VALUE 5 AS INTEGER, a following VALUE without AS is added as
    // kNone.
    connections.AddSqlValue(text, connections.GetValueKind());
    connections.SetValueKind(OdbcSqlValue::kNone);
}

// VALUE LIST(variable): one value per line.
void OdbcSqlValueListAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* variable = PopReference();
    OdbcConnectionList& connections = Connections(environment);
    // The pending kind covers the whole list, so it is reset only after the loop. With AS INTEGER
    // and three lines, three kInteger values are added in line order. An empty variable adds none,
    // but the kind is still reset.
    for (const ListItem* item = variable->GetLines().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        connections.AddSqlValue(static_cast<const TextLine*>(item)->GetText(),
                                connections.GetValueKind());
    }
    connections.SetValueKind(OdbcSqlValue::kNone);
}

// Like the five kind actions after it, this adds no value and only records the kind. If two of
// them run before one value, the later one wins.
void OdbcCharAction::Perform(ActionEnvironment& environment) {
    SetValueKind(environment, OdbcSqlValue::kChar);
}

void OdbcIntegerAction::Perform(ActionEnvironment& environment) {
    SetValueKind(environment, OdbcSqlValue::kInteger);
}

void OdbcDateAction::Perform(ActionEnvironment& environment) {
    SetValueKind(environment, OdbcSqlValue::kDate);
}

void OdbcTimeAction::Perform(ActionEnvironment& environment) {
    SetValueKind(environment, OdbcSqlValue::kTime);
}

void OdbcTimestampAction::Perform(ActionEnvironment& environment) {
    SetValueKind(environment, OdbcSqlValue::kTimestamp);
}

void OdbcFloatAction::Perform(ActionEnvironment& environment) {
    SetValueKind(environment, OdbcSqlValue::kFloat);
}

// ---- FETCH ----

// A variable named after FETCH.
void OdbcFetchVariableAction::Perform(ActionEnvironment& environment) {
    // The variables collect in the connection list in the order these actions run, and must all be
    // there before the FETCH action itself performs.
    Connections(environment).AddFetchVariable(PopReference());
}

void OdbcFetchAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment, OptionIndex::OdbcMessageAction);
    OdbcFetchLayout layout;
    layout.nullText = environment.TakeText(OptionIndex::OdbcSqlNullAction);
    layout.separator = environment.TakeText(OptionIndex::OdbcSeparatorAction);
    layout.changeSeparator = environment.TakeText(OptionIndex::OdbcChangesepAction);
    OptionNumbers numbers;
    layout.maximumRows =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::OdbcMaxrowsAction), "MAXROWS");
    layout.all = environment.TakeFlag(OptionIndex::OdbcFetchAllAction);
    layout.endSeparator = environment.TakeFlag(OptionIndex::OdbcFetchEndAction);
    layout.noSeparator = environment.TakeFlag(OptionIndex::OdbcFetchNosepAction);
    layout.columns = environment.TakeFlag(OptionIndex::OdbcFetchColumnsAction);
    layout.quote = environment.TakeFlag(OptionIndex::OdbcQuoteAction);
    layout.trim = environment.TakeFlag(OptionIndex::OdbcTrimAction);
    TextString name;
    PopText(name);
    // The refusal is a branch and not an early return because the fetch variables have to be
    // cleared on this path too.
    if (numbers.IsRefused()) {
        status.Text() = numbers.Refusal();
    } else if (OdbcOperation* operation = FindConnection(environment, name, status.Text())) {
        operation->Fetch(status.Text(), layout);
    }
    // Reached whether the fetch ran, the number was refused or the name was unknown. Variables
    // left behind would be filled by the next FETCH as well.
    Connections(environment).ClearFetchVariables();
}

// FETCH OBJ: one object per row.
void ObjFetchOdbcAction::Perform(ActionEnvironment& environment) {
    // The outcome goes to the variable of BufferStatusAction, as in FETCH BUFFER, and not to that
    // of OdbcMessageAction used by the plain FETCH.
    StatusClause status(environment, OptionIndex::BufferStatusAction);
    OdbcObjectTarget target;
    OptionNumbers numbers;
    target.maximumRows =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::OdbcMaxrowsAction), "MAXROWS");
    target.poolName = environment.TakeText(OptionIndex::OdbcPoolAction);
    target.parentId =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::OdbcObjidAction), "ID");
    target.tagName = environment.TakeText(OptionIndex::OdbcTagnameAction);
    target.tagValue = environment.TakeText(OptionIndex::OdbcTagvalueAction);
    target.nullText = environment.TakeText(OptionIndex::OdbcSqlNullAction);
    target.all = environment.TakeFlag(OptionIndex::OdbcFetchAllAction);
    TextString name;
    PopText(name);
    // One OptionNumbers object serves both MAXROWS and ID, so this single test covers a refusal of
    // either.
    if (numbers.IsRefused()) {
        status.Text() = numbers.Refusal();
        return;
    }
    if (OdbcOperation* operation = FindConnection(environment, name, status.Text())) {
        ObjectStore& store = environment.Family<ObjectStoreState>().GetStore();
        // The store stays locked for the whole fetch, so the rows become objects under one lock.
        // The lock is released at the end of this block, before the STATUS variable is set.
        ObjectStoreLock lock(store);
        operation->FetchObj(status.Text(), target, store);
    }
}

// FETCH BUFFER: the rows go into a row buffer.
void BufferFetchOdbcAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment, OptionIndex::BufferStatusAction);
    const bool named = environment.TakeFlag(OptionIndex::BufferNamedAction);
    const bool force = environment.TakeFlag(OptionIndex::BufferForceAction);
    const bool all = environment.TakeFlag(OptionIndex::OdbcFetchAllAction);
    OptionNumbers numbers;
    const int32_t maximumRows =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::OdbcMaxrowsAction), "MAXROWS");
    TextString bufferName;
    // The buffer name was pushed last and is popped first, then the connection name.
    PopText(bufferName);
    TextString name;
    PopText(name);
    if (numbers.IsRefused()) {
        status.Text() = numbers.Refusal();
        return;
    }
    OdbcOperation* operation = FindConnection(environment, name, status.Text());
    // CONNECT registers an operation before it tries to connect, so a name can be found without
    // being connected. Such a name gets the same message as an unknown one, replacing the "OK"
    // that FindConnection set.
    if (operation != nullptr && !operation->IsConnected()) {
        ReportUnknownName(name, status.Text());
        return;
    }
    if (operation == nullptr) {
        return;
    }
    RowBuffer* buffer = environment.Family<RowBufferSet>().Find(bufferName);
    if (buffer == nullptr) {
        status.Text().Assign("Buffer named \"");
        status.Text().Append(bufferName);
        status.Text().Append("\" not found");
        return;
    }
    // The buffer reads straight from the operation's statement, so a failed SQL statement has to
    // be caught here first. When ReportFailedSql returns true, its text stays as the status and no
    // row is fetched.
    if (!operation->ReportFailedSql(status.Text())) {
        buffer->FetchOdbc(operation->GetStatement(), named, all, maximumRows, force,
                          &status.Text());
    }
}

// ---- Lists ----

// ODBC SET variable = SOURCES
void OdbcSourcesAction::Perform(ActionEnvironment& environment) {
    // Needs no internal connection: the list itself supplies the sources, so there is no name to
    // pop and no status to report.
    ScriptVariable* variable = PopReference();
    Connections(environment).ListSources(*variable);
}

void OdbcTablesAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment, OptionIndex::OdbcMessageAction);
    const TextString qualifier = environment.TakeText(OptionIndex::OdbcQualifierAction);
    const TextString owner = environment.TakeText(OptionIndex::OdbcCreatorAction);
    const TextString table = environment.TakeText(OptionIndex::OdbcTableAction);
    const TextString delimiter = environment.TakeText(OptionIndex::OdbcSeparatorAction);
    const TextString types = environment.TakeText(OptionIndex::OdbcTypeAction);
    // The variable is popped before the name. It is handed to Tables only when the connection is
    // found; with an unknown name it keeps its old content.
    ScriptVariable* variable = PopReference();
    TextString name;
    PopText(name);
    if (OdbcOperation* operation = FindConnection(environment, name, status.Text())) {
        operation->Tables(status.Text(), *variable, qualifier, owner, table, types, delimiter);
    }
}

void OdbcFieldsAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment, OptionIndex::OdbcMessageAction);
    const TextString qualifier = environment.TakeText(OptionIndex::OdbcQualifierAction);
    const TextString owner = environment.TakeText(OptionIndex::OdbcCreatorAction);
    const TextString table = environment.TakeText(OptionIndex::OdbcTableAction);
    const TextString separator = environment.TakeText(OptionIndex::OdbcSeparatorAction);
    // The flag that means all rows in FETCH asks for details of the fields here.
    const bool details = environment.TakeFlag(OptionIndex::OdbcFetchAllAction);
    ScriptVariable* variable = PopReference();
    TextString name;
    PopText(name);
    if (OdbcOperation* operation = FindConnection(environment, name, status.Text())) {
        operation->Fields(status.Text(), *variable, qualifier, owner, table, separator, details);
    }
}

// ---- Functions ----

// CONNECTED(name)
void ConnectedAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    // FindFamilyState can return null where Family yields a reference, so a program without any
    // ODBC state simply gets false. A registered name whose connection is not open is false as
    // well.
    const OdbcConnectionList* connections = environment.FindFamilyState<OdbcConnectionList>();
    const OdbcOperation* operation =
        connections != nullptr ? connections->FindConnection(name) : nullptr;
    PushBool(operation != nullptr && operation->IsConnected());
}

// SQLFORMAT(code): the name of an SQL type code.
void SqlformatAction::Perform(ActionEnvironment& /*environment*/) {
    // The lookup is static, so it works without any connection or ODBC state.
    PushText(OdbcConnectionList::GetSqlTypeName(PopNumber()));
}
