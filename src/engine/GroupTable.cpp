/*
 * Groups lines by their key fields and accumulates a total per sum or count column. AddLine puts
 * the line's key fields into the columns, FindOrAddRow finds or creates the row for them, and
 * AddLine then adds to that row's totals. Cells lie in column order, so an index moving along with
 * the column list finds the right cell.
 */
#include "engine/GroupTable.h"

#include <cstring>
#include <string_view>

#include "datastores/FormatDoubleText.h"
#include "engine/GroupColumn.h"
#include "language/Action.h"
#include "language/ScriptVariable.h"

namespace {

// The room FormatDoubleText has for one total.
constexpr int kTotalSize = 50;

GroupColumn& ColumnOf(ListItem* item) {
    return *static_cast<GroupColumn*>(item);
}

}  // namespace

void GroupTable::AddLine(const TextString& line) {
    // All key fields must be in place before the row is looked up, because FindOrAddRow reads
    // currentText of every key column.
    for (ListItem* item = columns.GetFirst(); item != nullptr; item = item->GetNext()) {
        GroupColumn& column = ColumnOf(item);
        if (column.kind == GroupColumn::kKey) {
            line.GetToken(column.currentText, column.fieldNumber, separator, nullptr, nullptr, true,
                          nullptr, nullptr);
        }
    }
    std::vector<Cell>& row = FindOrAddRow();
    size_t index = 0;
    for (ListItem* item = columns.GetFirst(); item != nullptr; item = item->GetNext(), ++index) {
        const GroupColumn& column = ColumnOf(item);
        if (column.kind == GroupColumn::kSum) {
            line.GetToken(field, column.fieldNumber, separator, nullptr, nullptr, true, nullptr,
                          nullptr);
            field.RemoveQuotes(false);
            row[index].total += Action::ReadReal(field.GetView());
        } else if (column.kind == GroupColumn::kCount) {
            ++row[index].total;
        }
    }
}

std::vector<GroupTable::Cell>& GroupTable::FindOrAddRow() {
    keys.clear();
    for (ListItem* item = columns.GetFirst(); item != nullptr; item = item->GetNext()) {
        const GroupColumn& column = ColumnOf(item);
        if (column.kind == GroupColumn::kKey) {
            const uint32_t length = static_cast<uint32_t>(column.currentText.GetLength());
            // The length keeps different combinations apart: "ab","c" and "a","bc" would otherwise
            // both give "abc".
            keys.append(reinterpret_cast<const char*>(&length), sizeof length);
            keys.append(column.currentText.GetView());
        }
    }
    // The index offered is the one a new row will get; for known keys the stored index stays.
    // Without key columns the lookup text is empty and all lines share one row.
    const auto [found, added] = rowOfKeys.try_emplace(keys, rows.size());
    if (added) {
        std::vector<Cell>& row = rows.emplace_back();
        for (ListItem* item = columns.GetFirst(); item != nullptr; item = item->GetNext()) {
            const GroupColumn& column = ColumnOf(item);
            row.push_back({column.kind == GroupColumn::kKey ? column.currentText : TextString()});
        }
    }
    // The reference holds only until another row is added, which may move the rows.
    return rows[found->second];
}

void GroupTable::WriteTo(ScriptVariable& target) const {
    target.Clear();
    TextString line;
    TextString total;
    for (const std::vector<Cell>& row : rows) {
        line.Clear();
        size_t index = 0;
        for (ListItem* item = columns.GetFirst(); item != nullptr;
             item = item->GetNext(), ++index) {
            const GroupColumn& column = ColumnOf(item);
            if (column.kind == GroupColumn::kKey) {
                line.Append(row[index].key);
            } else {
                const int32_t places = column.kind == GroupColumn::kSum ? decimals : 0;
                FormatDoubleText(row[index].total, total, kTotalSize, places, false, true);
                line.Append(total);
            }
            // The separator also follows the last column: with ';' a key "a" and a count of 3 give
            // "a;3;".
            if (row.size() > 1) {
                line.AppendChar(separator);
            }
        }
        target.AppendLine(line);
    }
}
