#pragma once

#include <cstdint>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class CalendarTime;
class ScriptVariable;

// One element of ASSIGN COLUMN: a column taken from a variable, or a fixed text.
class ColumnClause : public ListItem {
public:
    static constexpr int32_t kVariableColumn = 0;
    static constexpr int32_t kFixedText = 1;
    // The widest column, so that a script cannot ask for rows of gigabytes: a wider LENGTH, or
    // a longest line wider than this, is refused.
    static constexpr int32_t kMaxWidth = 65535;

    // LENGTH when above 0, else the length of the TIMEFORMAT text, else that of the FORMAT
    // text, else 0.
    int32_t GetEffectiveWidth() const;
    // The width of a variable column: the effective width, else the length of the source's
    // longest line.
    int32_t GetColumnWidth() const;
    // Appends the cell of a variable column for one source line (null: the source has no line
    // there) to the row: the line as a time value in the TIMEFORMAT (formatted by the
    // calendar) or as a number in the FORMAT picture when there is one, aligned by the flags and
    // cut or padded with blanks to the width. The piece is work space.
    void AppendCell(const TextString* line, int32_t width, CalendarTime& calendar,
                    TextString& piece, TextString& row) const;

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
