#pragma once

#include <cstdint>
#include <string>

// An internal table of the RFC library: rows of one fixed length, numbered from 1.
class RfcTable {
public:
    explicit RfcTable(int32_t rowLength) : rowLength(rowLength) {}

    int32_t RowLength() const { return rowLength; }
    int32_t ItFill() const { return static_cast<int32_t>(rows.size() / rowLength); }
    // The row, or nullptr when there is no such row.
    char* ItGetLine(int32_t row);
    // A new last row, filled with blanks.
    char* ItAppLine();
    void ItFree() { rows.clear(); }

private:
    int32_t rowLength;
    std::string rows;
};
