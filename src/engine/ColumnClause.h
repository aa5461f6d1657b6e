#pragma once

#include <cstdint>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class ScriptVariable;

// One element of ASSIGN COLUMN: a column taken from a variable, or a fixed text.
class ColumnClause : public ListItem {
public:
    static constexpr int32_t kVariableColumn = 0;
    static constexpr int32_t kFixedText = 1;

    // LENGTH when above 0, else the length of the TIMEFORMAT text, else that of the FORMAT
    // text, else 0.
    int32_t GetEffectiveWidth() const;

    ScriptVariable* source = nullptr;  // not owned; null for a fixed text
    TextString fixedText;
    TextString timeFormat;
    TextString format;
    int32_t kind = kVariableColumn;
    bool center = false;
    bool right = false;
    bool left = false;
    int32_t length = 0;
};
