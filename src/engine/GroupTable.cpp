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

std::string_view ViewOf(const TextString& text) {
    return {text.GetText(), static_cast<size_t>(text.GetLength())};
}

}  // namespace

void GroupTable::AddLine(const TextString& line) {
    for (ListItem* item = columns.GetFirst(); item != nullptr; item = item->GetNext()) {
        GroupColumn& column = ColumnOf(item);
        if (column.kind == GroupColumn::kKey) {
            line.GetToken(column.currentText, column.fieldNumber, separator, nullptr, nullptr,
                          true, nullptr, nullptr);
        }
    }
    std::vector<TextString>& row = FindOrAddRow();
    size_t index = 0;
    for (ListItem* item = columns.GetFirst(); item != nullptr; item = item->GetNext(), ++index) {
        const GroupColumn& column = ColumnOf(item);
        if (column.kind == GroupColumn::kSum) {
            line.GetToken(field, column.fieldNumber, separator, nullptr, nullptr, true, nullptr,
                          nullptr);
            field.RemoveQuotes(false);
            AddToTotal(row[index], Action::ReadReal(ViewOf(field)), decimals);
        } else if (column.kind == GroupColumn::kCount) {
            AddToTotal(row[index], 1, 0);
        }
    }
}

std::vector<TextString>& GroupTable::FindOrAddRow() {
    keys.clear();
    for (ListItem* item = columns.GetFirst(); item != nullptr; item = item->GetNext()) {
        const GroupColumn& column = ColumnOf(item);
        if (column.kind == GroupColumn::kKey) {
            const uint32_t length = static_cast<uint32_t>(column.currentText.GetLength());
            keys.append(reinterpret_cast<const char*>(&length), sizeof length);
            keys.append(ViewOf(column.currentText));
        }
    }
    const auto [found, added] = rowOfKeys.try_emplace(keys, rows.size());
    if (added) {
        std::vector<TextString>& row = rows.emplace_back();
        for (ListItem* item = columns.GetFirst(); item != nullptr; item = item->GetNext()) {
            const GroupColumn& column = ColumnOf(item);
            row.emplace_back(column.kind == GroupColumn::kKey ? column.currentText : "0");
        }
    }
    return rows[found->second];
}

// The total is kept as text and read back for each addition, so every step is rounded to the
// places the totals are written with.
void GroupTable::AddToTotal(TextString& total, double value, int32_t places) {
    const double sum = Action::ReadReal(ViewOf(total)) + value;
    FormatDoubleText(sum, total, kTotalSize, places, false, true);
}

void GroupTable::WriteTo(ScriptVariable& target) const {
    target.Clear();
    TextString line;
    for (const std::vector<TextString>& row : rows) {
        line.Clear();
        for (const TextString& text : row) {
            line.Append(text);
            if (row.size() > 1) {
                line.AppendChar(separator);
            }
        }
        target.AppendLine(line);
    }
}
