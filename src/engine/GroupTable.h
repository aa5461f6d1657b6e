#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class ScriptVariable;

// The rows of LIST t = GROUP s: one row per distinct combination of key fields, in order of
// first appearance, holding the keys as texts and the running totals as numbers, which are
// formatted only when the rows are written. It lives while the statement runs.
class GroupTable {
public:
    // The columns are GroupColumn items; separator is the field separator character and
    // decimals the places of the totals (-1: the shortest form).
    GroupTable(LinkedList& columns, char separator, int32_t decimals)
        : columns(columns), separator(separator), decimals(decimals) {}

    // Adds one source line to its group.
    void AddLine(const TextString& line);
    // Replaces the target's lines by one line per row: each text followed by the separator
    // when the row has more than one column.
    void WriteTo(ScriptVariable& target) const;

private:
    // A key column's text, or a SUM or COUNT column's total.
    struct Cell {
        TextString key;
        double total = 0;
    };

    std::vector<Cell>& FindOrAddRow();

    LinkedList& columns;
    char separator;
    int32_t decimals;
    std::vector<std::vector<Cell>> rows;
    // The key fields of each row, each preceded by its length, to the row's index.
    std::unordered_map<std::string, size_t> rowOfKeys;
    std::string keys;
    TextString field;
};
