#pragma once

#include <cstdint>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One column of LIST t = GROUP s BY ... SUM ... COUNT: a key field, a summed field or the count
// of lines, in the order the statement names them.
class GroupColumn : public ListItem {
public:
    static constexpr int32_t kKey = 0;
    static constexpr int32_t kSum = 1;
    static constexpr int32_t kCount = 2;

    GroupColumn(int32_t position, int32_t fieldNumber, int32_t kind)
        : position(position), fieldNumber(fieldNumber), kind(kind) {}

    int32_t position;     // 1 for the first column
    int32_t fieldNumber;  // 0 for the count
    int32_t kind;
    TextString currentText;  // a key column's field of the line being grouped
};
