/*
 * Connects one window to an ODBC source, runs the editor's SQL statement by statement and turns
 * the rows of the last statement into a table. ExecuteScript leaves its rows in resultStatement,
 * and ShowResult has BuildResult read them when the table is first wanted. resultBuilt,
 * resultColumns and resultTable belong together: ResetResult empties them before resultStatement
 * is executed again. Connection and execution errors become lines of the pane, while a fetch error
 * goes to the user as a warning.
 */
#include "programs/mornik/CMornikDoc.h"

#include <sqlext.h>

#include <cstdio>

#include "platform/odbc/OdbcValueRoom.h"
#include "programs/mornik/DbCommand.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/MornikSettings.h"
#include "programs/mornik/UserNotice.h"

namespace mornik {

namespace {

constexpr size_t kPaneLineCount = 2000;
// A character value shows at most this many bytes of whole characters in a cell.
constexpr size_t kMaxCellText = 1024;
constexpr const char* kNullCell = "[NULL]";

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    explicit WaitCursor(UserNotice& notice) : notice(notice) { notice.BeginWait(); }
    ~WaitCursor() { notice.EndWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    UserNotice& notice;
};

std::string DateText(const DbDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string TimeText(const DbTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

}  // namespace

// types is declared before catalog in the class, so it is already constructed when catalog
// receives it; keep that order.
CMornikDoc::CMornikDoc(UserNotice& notice, const TableTextMeasure& measure)
    : notice(notice), measure(measure), catalog(types, notice) {}

CMornikDoc::~CMornikDoc() {
    ResetResult();
}

void CMornikDoc::OnNewDocument() {
    pane.Configure(kPaneLineCount);
}

bool CMornikDoc::OpenConnection(const std::string& source, const std::string& user,
                                const std::string& password) {
    const WaitCursor wait(notice);
    if (!connection.Connect(source, user, password)) {
        pane.AddLine(DbEnvironment::Instance().Message(), kErrorKind);
        return false;
    }
    pane.AddLine("ODBC source " + source + " connection opened.", kNoticeKind);
    sourceName = source;
    const MornikSettings settings;
    settings.WriteText("ODBCsource", source);
    // The catalogue gets the address of the member connection, and CloseConnection takes it away
    // again. A failed connect returns earlier and leaves sourceName, the stored setting and the
    // catalogue as they were.
    catalog.SetConnection(&connection);
    types.LoadSettings(settings);
    return true;
}

void CMornikDoc::CloseConnection() {
    if (!connection.IsConnected()) {
        return;
    }
    connection.Disconnect();
    pane.AddLine("ODBC connection closed", kNoticeKind);
    catalog.SetConnection(nullptr);
    catalog.Clear();
}

bool CMornikDoc::CanShowResult() const {
    return resultStatement.RowCount() != 0 || resultStatement.ColumnCount() > 0;
}

void CMornikDoc::ResetResult() {
    // The columns go first because they point into the table destroyed below. With resultBuilt
    // false, the next ShowResult builds a new table.
    resultColumns.clear();
    resultBuilt = false;
    resultTable.reset();
}

void CMornikDoc::ExecuteScript(const std::string& editorText, SqlErrorPrompt& prompt) {
    script.SetFromText(editorText);
    script.Rewind();
    ResetResult();
    while (const std::optional<std::string> statement = script.NextStatement(pane)) {
        bool executed = false;
        {
            // The block ends the wait cursor before the prompt can ask its question. Inside it,
            // the old columns are dropped before resultStatement runs again, since they point to
            // its bound buffers.
            const WaitCursor wait(notice);
            ResetResult();
            DbCommand command;
            command.SetText(*statement);
            executed = connection.Execute(command, resultStatement);
        }
        if (executed) {
            pane.AddLine("OK", kNoticeKind);
            continue;
        }
        const std::string message = DbEnvironment::Instance().Message();
        pane.AddLine(message, kErrorKind);
        if (!prompt.ContinueAfter(message)) {
            break;
        }
    }
}

void CMornikDoc::ShowResult(TableListOwner& owner) {
    {
        const WaitCursor wait(notice);
        // resultBuilt is true only while resultTable exists, so the pointer used below is set
        // either way. A second call shows the same table without fetching again.
        if (!resultBuilt) {
            BuildResult();
        }
    }
    resultTable->Show(owner);
}

void CMornikDoc::BuildResult() {
    resultTable = std::make_unique<TableList>(std::string(), kResultCommandBase, measure);
    const int16_t columnCount = resultStatement.ColumnCount();
    for (int16_t number = 1; number <= columnCount; ++number) {
        ResultColumn result;
        // A column that cannot be described or bound is left out, so positions can differ: without
        // result column 2, result column 3 is the second one added. Cells are therefore addressed
        // by tableColumn->number.
        if (!resultStatement.Describe(number, result.info)) {
            continue;
        }
        result.column = resultStatement.Bind(number, &result.info);
        if (result.column == nullptr) {
            continue;
        }
        result.tableColumn = &resultTable->AddColumn(result.info.name, true, 0);
        resultColumns.push_back(std::move(result));
    }
    // Set before the rows are read, so a fetch that breaks off still counts as built: the rows
    // read so far are shown, also by later calls.
    resultBuilt = true;
    std::string message;
    while (resultStatement.Fetch(&message)) {
        TableListRow& row = resultTable->AddRow();
        for (const ResultColumn& result : resultColumns) {
            resultTable->SetCell(row, result.tableColumn->number, CellText(*result.column));
        }
    }
    if (!message.empty()) {
        notice.Warn(message, "Fetch Error");
    }
}

std::string CMornikDoc::CellText(const DbColumn& column) const {
    if (column.IsNull()) {
        return kNullCell;
    }
    // Every result column comes as text or bytes; a time stamp is shown with a blank after its
    // date. A REAL, FLOAT or DOUBLE shows the export's text: six digits of an exponent form
    // would show another number.
    DbTimestamp timestamp;
    // A time stamp whose text cannot be converted falls through and is shown as plain text.
    if (column.HeldKind() == platform::OdbcHeldKind::Timestamp && column.ToTimestamp(timestamp)) {
        char fraction[16];
        // The fraction counts billionths of a second and needs its leading zeros: 5000000 gives
        // ".005000000".
        std::snprintf(fraction, sizeof fraction, ".%09u", timestamp.fraction);
        return DateText(timestamp.date) + " " + TimeText(timestamp.time) + fraction;
    }
    std::string value;
    column.ToText(value);
    // The text ends at its first NUL byte. Without one, find gives npos, the largest size_t, and
    // the minimum keeps the whole length.
    value.resize(std::min(value.find('\0'), value.size()));
    if (value.size() > kMaxCellText) {
        value.resize(
            platform::WholeCharactersLength(std::string_view(value).substr(0, kMaxCellText)));
    }
    return value;
}

}  // namespace mornik
