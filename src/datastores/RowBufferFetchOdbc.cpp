// Filling a row buffer from the result rows of an ODBC statement.
#include <memory>
#include <vector>

#include "datastores/ColumnTransfer.h"
#include "datastores/RowBuffer.h"
#include "datastores/hashfile/HashFileException.h"
#include "datastores/odbc/OdbcColumnValue.h"
#include "datastores/odbc/OdbcEnvironment.h"
#include "datastores/odbc/OdbcStatement.h"

namespace {

void Report(TextString* status, const char* text) {
    if (status != nullptr) {
        status->Assign(text);
    }
}

void ReportUnsupported(TextString* status, const TextString& column) {
    if (status != nullptr) {
        status->Assign("Column named \"");
        status->Append(column);
        status->Append("\" has an unsupported data format");
    }
}

// A field that cannot hold its column's value whole (an INTEGER field and a value beyond 32
// bits or with decimals) fails the fetch: a value changed to fit would be another one.
void ReportNotFitting(TextString* status, const ColumnTransfer& transfer) {
    if (status != nullptr) {
        status->Assign("Column '");
        status->Append(transfer.GetValue().GetName());
        status->Append("' value does not fit its field");
    }
}

// Moves the row's values into the fields; the transfer that refused its value, else null.
const ColumnTransfer* TransferRow(const std::vector<std::unique_ptr<ColumnTransfer>>& transfers) {
    for (const auto& transfer : transfers) {
        if (!transfer->GetValue().IsNull() && !transfer->Transfer()) {
            return transfer.get();
        }
    }
    return nullptr;
}

}  // namespace

void RowBuffer::FetchOdbc(OdbcStatement& statement, bool named, bool all, int maxRows, bool force,
                          TextString* status) {
    Report(status, "OK");
    std::vector<std::unique_ptr<ColumnTransfer>> transfers;
    const int columns = statement.ResultColumnCount();
    int nextField = 1;
    for (int number = 1; number <= columns; ++number) {
        OdbcColumnInfo info;
        if (!statement.Describe(info, number)) {
            if (info.number == number) {
                ReportUnsupported(status, info.name);
            } else {
                Report(status, OdbcEnvironment::GetLastError());
            }
            return;
        }
        HashField* target =
            named ? file->FindField(info.name.GetText()) : file->GetField(nextField++);
        if (target == nullptr) {
            if (named) {
                continue;
            }
            break;
        }
        const OdbcColumnValue* value = statement.Bind(number, &info);
        if (value == nullptr) {
            Report(status, OdbcEnvironment::GetLastError());
            return;
        }
        transfers.push_back(ColumnTransfer::Make(*target, *value, info));
    }
    try {
        int rows = 0;
        TextString error;
        const OdbcColumnValue* truncated = nullptr;
        const OdbcColumnValue* lastCut = nullptr;
        while (statement.Fetch(&error, &truncated)) {
            ++rows;
            lastCut = truncated != nullptr ? truncated : lastCut;
            ClearRow();
            if (const ColumnTransfer* refused = TransferRow(transfers)) {
                ClearRow();
                ReportNotFitting(status, *refused);
                return;
            }
            if (all || maxRows > 1) {
                file->SaveInsert(force);
            }
            if (!all || (maxRows > 0 && rows >= maxRows)) {
                break;
            }
        }
        // A failure outranks a cut value, and a cut value the end.
        if (error.IsNotEmpty()) {
            Report(status, error.GetText());
        } else if (lastCut != nullptr && status != nullptr) {
            lastCut->AssignTruncatedStatus(*status);
        } else if (rows == 0) {
            Report(status, "EOT");
        }
    } catch (const HashFileException& failure) {
        ReportBufferFailure(status, failure);
    }
}
