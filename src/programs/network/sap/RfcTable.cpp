/*
 * Keeps all rows end to end in one string, so appending may invalidate row pointers handed out
 * earlier.
 */
#include "programs/network/sap/RfcTable.h"

char* RfcTable::ItGetLine(int32_t row) {
    if (row < 1 || row > ItFill()) {
        return nullptr;
    }
    return rows.data() + static_cast<size_t>(row - 1) * rowLength;
}

char* RfcTable::ItAppLine() {
    rows.append(static_cast<size_t>(rowLength), ' ');
    return rows.data() + rows.size() - rowLength;
}
