#include "engine/ColumnClause.h"

int32_t ColumnClause::GetEffectiveWidth() const {
    if (length > 0) {
        return length;
    }
    if (timeFormat.GetLength() > 0) {
        return timeFormat.GetLength();
    }
    return format.GetLength();
}
