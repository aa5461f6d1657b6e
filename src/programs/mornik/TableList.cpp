/*
 * Holds a result as rows of cell texts and turns paints, clicks, keys and scroll actions into
 * changes of which rows and columns show and which rows are marked. Paint works out the layout for
 * the client size and stores it with the drawn columns and each painted row's position. Click and
 * the paging code read those stored values, so they answer for the last paint. The view and the
 * owner are known just while a window is open; without one, filling the table still works and
 * Repaint does nothing.
 */
#include "programs/mornik/TableList.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string>

namespace mornik {

namespace {

constexpr int32_t kGap = TableListLayout::kGap;
constexpr TableRgb kLightGrey = TableList::kCellBackground;
constexpr const char* kSelectedLabel = "Selected: ";
constexpr const char* kFirstLabel = "First: ";
constexpr const char* kTotalLabel = "Total: ";

// A status box is as wide as its label with the largest count a table holds.
constexpr int32_t kLargestCount = std::numeric_limits<int32_t>::max();

std::string StatusText(const char* label, int32_t count) {
    return label + std::to_string(count);
}

// Lays a box out from its right edge, which lets Compute chain the status boxes leftwards from the
// window's edge.
TableRect BoxEndingAt(int32_t right, int32_t width, int32_t top, int32_t textHeight) {
    return {right - width, top, right, top + textHeight + 2};
}

}  // namespace

// With a text height of 16, a client area of 400 by 300 and markers, this gives rowHeight 20,
// rowsTop 27, statusSeparator 275, barThickness 15, dataRight 384, dataBottom 259 and dataLeft 24.
// Later fields build on earlier ones, so the order of the assignments matters.
TableListLayout TableListLayout::Compute(int32_t width, int32_t height,
                                         const TableTextMeasure& measure, bool markers) {
    TableListLayout layout;
    layout.width = width;
    layout.height = height;
    const int32_t th = measure.TextHeight();
    layout.textHeight = th;
    layout.rowHeight = th + 4;
    // The upper separator ends with its white line at th + 8, which leaves two blank pixel rows
    // above the first data row.
    layout.rowsTop = th + 11;
    // Chosen so that the lower frame line of the status boxes, at statusTop + th + 2, falls on
    // height - 1, the last pixel row of the client area.
    layout.statusSeparator = height - layout.rowHeight - 5;
    layout.barThickness = layout.rowHeight * 3 / 4;
    layout.dataRight = width - layout.barThickness - 1;
    layout.dataBottom = layout.statusSeparator - layout.barThickness - 1;
    layout.dataLeft = markers ? 2 * kGap + layout.rowHeight : kGap;
    layout.horizontalBar = {0, layout.dataBottom, layout.dataRight,
                            layout.dataBottom + layout.barThickness};
    layout.verticalBar = {layout.dataRight, layout.rowsTop, layout.dataRight + layout.barThickness,
                          layout.dataBottom};
    layout.statusTop = layout.statusSeparator + 6;
    const int32_t top = layout.statusTop;
    // The extra 3 pixels are the 2 by which PaintBox indents the text and 1 for the right frame
    // line.
    layout.selectedBox = BoxEndingAt(
        width - kGap, measure.TextWidth(StatusText(kSelectedLabel, kLargestCount)) + 3, top, th);
    layout.firstBox =
        BoxEndingAt(layout.selectedBox.left - kGap,
                    measure.TextWidth(StatusText(kFirstLabel, kLargestCount)) + 3, top, th);
    layout.totalBox =
        BoxEndingAt(layout.firstBox.left - kGap,
                    measure.TextWidth(StatusText(kTotalLabel, kLargestCount)) + 3, top, th);
    // The empty box takes whatever width the three counters leave on the left.
    layout.emptyBox = {kGap, top, layout.totalBox.left - kGap, top + th + 2};
    return layout;
}

// Counts whole rows only: (259 - 27) / 20 gives 11. Before the first paint rowHeight is 0 and so
// is the result; a very low window can make it negative, which ScrollRows raises to 0.
int32_t TableListLayout::PageRows() const {
    return rowHeight > 0 ? (dataBottom - rowsTop) / rowHeight : 0;
}

// Inside the initialisers the plain names mean the parameters. The measure is kept by reference
// and must outlive the table.
TableList::TableList(std::string title, int32_t commandBase, const TableTextMeasure& measure)
    : title(title.empty() ? "Table" : std::move(title)),
      commandBase(commandBase),
      measure(measure) {}

TableList::~TableList() {
    if (window != nullptr) {
        TableListView* open = window;
        // Both pointers are cleared before Close, so a WindowDestroyed call made during closing
        // finds no owner to hand the focus to.
        window = nullptr;
        focusOwner = nullptr;
        open->Close();
    }
}

// Rows may already exist: each gets an empty cell, which keeps the cell count of a row equal to
// the number of columns. A hidden column takes a number but no visible number, so visible, hidden,
// visible gives visible numbers 1, 0, 2.
TableListColumn& TableList::AddColumn(std::string columnTitle, bool visible, int32_t fixedWidth) {
    TableListColumn& column = columns.emplace_back();
    column.number = static_cast<int32_t>(columns.size());
    column.visible = visible;
    column.visibleNumber = visible ? ++visibleColumnCount : 0;
    column.fixedWidth = fixedWidth;
    if (fixedWidth > 0) {
        column.width = fixedWidth;
    }
    // The title is measured before it is moved into the column; afterwards its text would be gone.
    Widen(column, columnTitle);
    column.title = std::move(columnTitle);
    for (TableListRow& row : rows) {
        row.cells.emplace_back();
    }
    Repaint();
    return column;
}

// The deque grows at its end without moving its elements, so row references handed out earlier
// stay valid.
TableListRow& TableList::AddRow() {
    TableListRow& row = rows.emplace_back();
    row.number = static_cast<int32_t>(rows.size());
    row.cells.resize(columns.size());
    Repaint();
    return row;
}

// Column numbers count from 1, and one outside the table is ignored without a repaint. The row
// must belong to this table, as its cells are indexed without a further check.
void TableList::SetCell(TableListRow& row, int32_t columnNumber, std::string text) {
    if (columnNumber < 1 || columnNumber > static_cast<int32_t>(columns.size())) {
        return;
    }
    Widen(columns[columnNumber - 1], text);
    row.cells[columnNumber - 1] = std::move(text);
    Repaint();
}

// Widths only grow: replacing a long text by a short one leaves the column as wide as before. A
// fixed width above 0 is left alone, and longer texts are clipped when painted.
void TableList::Widen(TableListColumn& column, const std::string& text) {
    if (column.fixedWidth <= 0 && !text.empty()) {
        column.width = std::max(column.width, measure.TextWidth(text));
    }
}

void TableList::Show(TableListOwner& owner) {
    if (window != nullptr) {
        window->Raise();
        return;
    }
    // Searching from -1 starts at index 0; the result stays -1 when no column is visible. The
    // first row is not reset here.
    firstColumn = NextVisible(-1);
    for (TableListRow& row : rows) {
        row.marked = false;
    }
    selectedCount = 0;
    // The state is ready before the owner opens the window, so a paint during opening finds it.
    // Until the call returns, window is still null and Repaint has no effect.
    focusOwner = &owner;
    window = owner.OpenTableWindow(*this);
}

void TableList::SelectAll(bool marked) {
    for (TableListRow& row : rows) {
        row.marked = marked;
    }
    selectedCount = marked ? RowCount() : 0;
    Repaint();
}

// Commands are compared relative to the base: with base 100, 100 closes, 103 marks all rows and
// 104 unmarks them, while 101 and 102 return false.
bool TableList::OnCommand(int32_t command) {
    switch (command - commandBase) {
        case kCloseCommand:
            if (window != nullptr) {
                TableListView* open = window;
                open->Close();
                // Close makes the view forget the table, so the table clears its own side here.
                // Should WindowDestroyed have run already, the second call finds no owner and does
                // nothing more.
                WindowDestroyed();
            }
            return true;
        case kSelectAllCommand:
            SelectAll(true);
            return true;
        case kDeselectAllCommand:
            SelectAll(false);
            return true;
        default:
            return false;
    }
}

// The pointers are cleared before TakeFocus, so code reached from there already sees the table
// without a window.
void TableList::WindowDestroyed() {
    window = nullptr;
    TableListOwner* owner = focusOwner;
    focusOwner = nullptr;
    if (owner != nullptr) {
        owner->TakeFocus();
    }
}

void TableList::Repaint() {
    if (window != nullptr) {
        window->Repaint();
    }
}

int32_t TableList::FirstRowNumber() const {
    return rows.empty() ? 0 : rows[firstRow].number;
}

const TableListColumn* TableList::FirstColumn() const {
    return firstColumn < 0 ? nullptr : &columns[firstColumn];
}

void TableList::Paint(TableListCanvas& canvas, int32_t width, int32_t height) {
    canvas.FillRectangle({0, 0, width, height}, kLightGrey);
    // The canvas does the measuring here, so the layout fits the font actually painted with. The
    // painting steps below read this layout and must come after it.
    layout = TableListLayout::Compute(width, height, canvas, markers);
    PaintSeparator(canvas, layout.rowHeight);
    PaintSeparator(canvas, layout.statusSeparator);
    PaintStatus(canvas);
    // Titles come before the rows because this call fills drawnColumns and the x and drawnWidth
    // that the row loop uses.
    drawnEnd = PaintColumnTitles(canvas);
    lastPaintedRows = 0;
    const int32_t rh = layout.rowHeight;
    int32_t y = layout.rowsTop;
    // A row starting at or above dataBottom is painted even if it does not fit whole. In the
    // layout with rowsTop 27, rowHeight 20 and dataBottom 259, rows start at 27 up to 247: 12 are
    // painted while a page is 11, so the cut row becomes the first one after a page down.
    for (size_t index = firstRow; index < rows.size() && y <= layout.dataBottom; ++index) {
        TableListRow& row = rows[index];
        row.paintedY = y;
        ++lastPaintedRows;
        if (markers) {
            PaintMarker(canvas, y, row.marked);
        }
        for (const size_t column : drawnColumns) {
            const TableListColumn& drawnColumn = columns[column];
            PaintBox(canvas, {drawnColumn.x, y, drawnColumn.x + drawnColumn.drawnWidth, y + rh},
                     row.cells[column], kCellBackground, kCellText, false);
        }
        canvas.DrawLine({layout.dataLeft, y + rh - 1},
                        {std::min(drawnEnd, layout.dataRight), y + rh - 1}, kGrey);
        y += rh;
    }
}

void TableList::PaintSeparator(TableListCanvas& canvas, int32_t y) const {
    canvas.DrawLine({0, y + 1}, {layout.width, y + 1}, kGrey);
    canvas.DrawLine({0, y + 4}, {layout.width, y + 4}, kWhite);
}

// Only the box's left, top and right are used; the heights come from the layout. Text is clipped
// to the box's width, which cuts a long cell at its column.
void TableList::PaintBox(TableListCanvas& canvas, const TableRect& box, const std::string& text,
                         TableRgb background, TableRgb textColour, bool framed) const {
    const int32_t x = box.left;
    const int32_t y = box.top;
    const int32_t width = box.right - box.left;
    const int32_t th = layout.textHeight;
    canvas.FillRectangle({x, y + 1, x + width - 1, y + th + 1}, background);
    if (!text.empty()) {
        canvas.DrawText({x + 2, y}, text, textColour, {x, y, x + width, y + layout.rowHeight});
    }
    if (framed) {
        const int32_t right = x + width - 1;
        const int32_t bottom = y + th + 2;
        // Lines leave out their end point, hence the + 1 to reach the lower right corner. Grey at
        // the top and left with white at the bottom and right makes the box look sunken.
        canvas.DrawLine({right, y}, {right, bottom + 1}, kWhite);
        canvas.DrawLine({x, bottom}, {right + 1, bottom}, kWhite);
        canvas.DrawLine({x, y}, {x, bottom}, kGrey);
        canvas.DrawLine({x, y}, {right, y}, kGrey);
    }
}

void TableList::PaintStatus(TableListCanvas& canvas) const {
    PaintBox(canvas, layout.emptyBox, {}, kLightGrey, kGrey, true);
    PaintBox(canvas, layout.totalBox, StatusText(kTotalLabel, RowCount()), kLightGrey, kGrey, true);
    PaintBox(canvas, layout.firstBox, StatusText(kFirstLabel, FirstRowNumber()), kLightGrey, kGrey,
             true);
    PaintBox(canvas, layout.selectedBox, StatusText(kSelectedLabel, selectedCount), kLightGrey,
             kGrey, true);
}

// Draws titles from firstColumn until the data area is full and returns the right edge of the last
// one, without the gap. A width of 100 starting at 24 takes 105 pixels, so it ends at 129 and the
// next begins at 131. The last one may be cut at the right edge and still counts as drawn.
int32_t TableList::PaintColumnTitles(TableListCanvas& canvas) {
    // All flags are reset, including those of columns left of the first, because PageOnColumn
    // relies on them.
    for (TableListColumn& column : columns) {
        column.drawn = false;
    }
    drawnColumns.clear();
    int32_t end = layout.dataLeft;
    if (firstColumn < 0) {
        return end;
    }
    int32_t x = layout.dataLeft;
    for (size_t index = static_cast<size_t>(firstColumn);
         index < columns.size() && x < layout.dataRight; ++index) {
        TableListColumn& column = columns[index];
        if (!column.visible) {
            continue;
        }
        column.x = x;
        column.drawnWidth = column.width + 5;
        column.drawn = true;
        drawnColumns.push_back(index);
        PaintBox(canvas, {x, 1, x + column.drawnWidth, 1 + layout.rowHeight}, column.title,
                 kHeaderBackground, kHeaderText, false);
        end = x + column.drawnWidth;
        x = end + kGap;
    }
    return end;
}

// An unmarked row shows a sunken box, a marked one a raised box holding an arrow that points
// right. With text height 16 and row height 20 the arrow runs from x 6 to its tip at x 17, y + 8,
// with its shaft between y + 7 and y + 11.
void TableList::PaintMarker(TableListCanvas& canvas, int32_t y, bool marked) const {
    const int32_t th = layout.textHeight;
    const int32_t rh = layout.rowHeight;
    const int32_t left = kGap;
    const int32_t right = kGap + rh - 1;
    const int32_t bottom = y + th + 1;
    TableRgb topLeft = kGrey;
    TableRgb bottomRight = kWhite;
    if (marked) {
        const int32_t f = kGap + rh / 5;
        const int32_t r = kGap + rh - rh / 5 - 1;
        const int32_t m = kGap + rh / 2;
        const int32_t l = y + th / 6;
        const int32_t o = l + th / 3;
        const int32_t tail = y + th / 2 + th / 3 - th / 6;
        canvas.DrawPolygon(
            {{f, o}, {m, o}, {m, l}, {r, y + th / 2}, {m, o + th / 2}, {m, tail}, {f, tail}},
            kMarker);
        topLeft = kWhite;
        bottomRight = kGrey;
    }
    canvas.DrawLine({right, y}, {right, bottom + 1}, bottomRight);
    canvas.DrawLine({left, bottom}, {right + 1, bottom}, bottomRight);
    canvas.DrawLine({left, y}, {left, bottom}, topLeft);
    canvas.DrawLine({left, y}, {right, y}, topLeft);
}

bool TableList::Click(TablePoint at) {
    // The lower limit on y keeps the subtraction below from going negative before the cast, and
    // the row height test prevents a division by zero before the first paint.
    if (at.y < layout.rowsTop || at.y > layout.dataBottom || at.x > drawnEnd ||
        layout.rowHeight <= 0) {
        return false;
    }
    // With rowsTop 27 and rowHeight 20, a click at y 50 gives 23 / 20 = 1, the second row shown.
    const size_t index = firstRow + static_cast<size_t>((at.y - layout.rowsTop) / layout.rowHeight);
    if (index >= rows.size()) {
        return false;
    }
    TableListRow& row = rows[index];
    row.marked = !row.marked;
    selectedCount += row.marked ? 1 : -1;
    if (window != nullptr) {
        // Only the marker strip of this row and the status line change, so the cells are not
        // repainted.
        window->RepaintArea(
            {0, row.paintedY - 1, layout.dataLeft, row.paintedY + layout.rowHeight});
        window->RepaintArea({0, layout.statusSeparator + 5, layout.width, layout.height});
    }
    return true;
}

// A scrolling key counts as handled even when the table is already at its end and nothing moves.
bool TableList::OnKey(Key key) {
    switch (key) {
        case Key::PageUp:
            ScrollRows(Scroll::PageBack);
            return true;
        case Key::PageDown:
            ScrollRows(Scroll::PageOn);
            return true;
        case Key::Home:
            ScrollRows(Scroll::Top);
            return true;
        case Key::End:
            ScrollRows(Scroll::Bottom);
            return true;
        case Key::Up:
            ScrollRows(Scroll::LineBack);
            return true;
        case Key::Down:
            ScrollRows(Scroll::LineOn);
            return true;
        case Key::Left:
            ScrollColumns(Scroll::LineBack);
            return true;
        case Key::Right:
            ScrollColumns(Scroll::LineOn);
            return true;
        default:
            return false;
    }
}

bool TableList::ScrollRows(Scroll action, int32_t position) {
    if (rows.empty()) {
        return false;
    }
    const size_t last = rows.size() - 1;
    // Before the first paint the page is 0, so paging leaves the first row where it is.
    const size_t page = static_cast<size_t>(std::max(layout.PageRows(), 0));
    switch (action) {
        case Scroll::LineBack:
            return firstRow > 0 && SetFirstRow(firstRow - 1);
        case Scroll::LineOn:
            return firstRow < last && SetFirstRow(firstRow + 1);
        case Scroll::PageBack:
            // The comparison comes first because the indexes are unsigned: from row index 5 with a
            // page of 11 the difference would wrap round.
            return SetFirstRow(firstRow > page ? firstRow - page : 0);
        case Scroll::PageOn:
            return SetFirstRow(std::min(firstRow + page, last));
        case Scroll::ThumbPosition:
            // Thumb positions count from 1; one out of range leads to the last row.
            return SetFirstRow(position >= 1 && static_cast<size_t>(position) <= rows.size()
                                   ? static_cast<size_t>(position) - 1
                                   : last);
        case Scroll::Top:
            return SetFirstRow(0);
        case Scroll::Bottom:
            return SetFirstRow(last);
        default:
            return false;
    }
}

// The index must lie within the rows. An unchanged index returns false and spares the repaint.
bool TableList::SetFirstRow(size_t index) {
    assert(index < rows.size());
    if (index == firstRow) {
        return false;
    }
    firstRow = index;
    Repaint();
    return true;
}

int32_t TableList::NextVisible(int32_t from) const {
    for (int32_t index = from + 1; index < static_cast<int32_t>(columns.size()); ++index) {
        if (columns[index].visible) {
            return index;
        }
    }
    return -1;
}

// Passing the column count as the start finds the last visible column.
int32_t TableList::PreviousVisible(int32_t from) const {
    for (int32_t index = from - 1; index >= 0; --index) {
        if (columns[index].visible) {
            return index;
        }
    }
    return -1;
}

bool TableList::ScrollColumns(Scroll action, int32_t position) {
    if (firstColumn < 0) {
        return false;
    }
    switch (action) {
        case Scroll::LineBack:
            return SetFirstColumn(PreviousVisible(firstColumn));
        case Scroll::LineOn:
            return SetFirstColumn(NextVisible(firstColumn));
        case Scroll::PageBack:
            return SetFirstColumn(PageBackColumn());
        case Scroll::PageOn:
            return SetFirstColumn(PageOnColumn());
        case Scroll::ThumbPosition: {
            for (int32_t index = 0; index < static_cast<int32_t>(columns.size()); ++index) {
                // Hidden columns have visible number 0, so the test for a positive position keeps
                // position 0 from matching one of them.
                if (columns[index].visibleNumber == position && position > 0) {
                    return SetFirstColumn(index);
                }
            }
            return SetFirstColumn(PreviousVisible(static_cast<int32_t>(columns.size())));
        }
        case Scroll::Top:
            return SetFirstColumn(NextVisible(-1));
        case Scroll::Bottom:
            return SetFirstColumn(PreviousVisible(static_cast<int32_t>(columns.size())));
        default:
            return false;
    }
}

// Steps back over visible columns while they fit in the data area. With 360 pixels of room and
// columns of width 100, each needs 107, so three fit. The first step is taken even if that column
// is too wide; otherwise paging back would get stuck there.
int32_t TableList::PageBackColumn() const {
    int32_t room = layout.dataRight - layout.dataLeft;
    int32_t index = firstColumn;
    for (int32_t previous = PreviousVisible(index); previous >= 0;
         previous = PreviousVisible(index)) {
        const int32_t needed = columns[previous].width + 5 + kGap;
        if (needed > room && index != firstColumn) {
            break;
        }
        room -= needed;
        index = previous;
    }
    return index;
}

// Finds the first visible column after those of the last paint; hidden ones are skipped on the
// way.
int32_t TableList::PageOnColumn() const {
    int32_t index = firstColumn;
    while (index < static_cast<int32_t>(columns.size()) &&
           (columns[index].drawn || !columns[index].visible)) {
        ++index;
    }
    // Everything after the first column was drawn: there is no page to move on to.
    return index < static_cast<int32_t>(columns.size()) ? index : firstColumn;
}

// Takes -1 from the searches as nowhere to go, so callers pass their results on unchecked.
bool TableList::SetFirstColumn(int32_t index) {
    if (index < 0 || index == firstColumn) {
        return false;
    }
    firstColumn = index;
    Repaint();
    return true;
}

}  // namespace mornik
