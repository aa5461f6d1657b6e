/*
 * Widths and cells of one column are worked out here for rows built from a variable's lines. The
 * width is settled first, from the clause or from the longest line; AppendCell then formats,
 * aligns and cuts one line to it and adds it to the row.
 */
#include "engine/ColumnClause.h"

#include <algorithm>
#include <string_view>

#include "engine/CalendarTime.h"
#include "engine/ProgramEnvironment.h"
#include "language/Action.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"

int32_t ColumnClause::GetEffectiveWidth() const {
    if (length > 0) {
        return length;
    }
    if (timeFormat.GetLength() > 0) {
        return timeFormat.GetLength();
    }
    return format.GetLength();
}

int32_t ColumnClause::GetColumnWidth() const {
    const int32_t width = GetEffectiveWidth();
    // A declared width avoids the walk over the lines; without a source there is nothing to
    // measure and the width stays 0.
    if (width > 0 || source == nullptr) {
        return width;
    }
    int32_t longest = 0;
    for (const ListItem* item = source->GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        longest = std::max(longest, static_cast<const TextLine*>(item)->GetText().GetLength());
    }
    return longest;
}

void ColumnClause::AppendCell(const TextString* line, int32_t width, CalendarTime& calendar,
                              TextString& piece, TextString& row) const {
    if (line == nullptr) {
        // An absent line still gets a blank cell below, so that later columns keep their place.
        piece.Clear();
    } else if (timeFormat.IsNotEmpty()) {
        // A time format takes precedence over a number picture.
        const std::string_view number(line->GetText(), static_cast<size_t>(line->GetLength()));
        // The language's reading of a time, cut to whole seconds within 64 bits.
        calendar.FormatTimeValue(Action::Truncated64(Action::ReadReal(number)),
                                 timeFormat.GetText(), piece);
    } else if (format.IsNotEmpty()) {
        const std::string_view number(line->GetText(), static_cast<size_t>(line->GetLength()));
        ProgramEnvironment::FormatNumberText(Action::ReadReal(number), format, piece);
    } else {
        piece = *line;
    }
    if (line != nullptr) {
        if (left) {
            piece.AlignLeft(width);
        }
        if (right) {
            piece.AlignRight(width);
        }
        if (center) {
            piece.Center(width);
        }
    }
    // Runs whatever the flags did, so the row grows by exactly the width.
    piece.SetLength(width, true);
    row.Append(piece);
}
