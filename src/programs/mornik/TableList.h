#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "programs/mornik/TableListCanvas.h"

namespace mornik {

class TableList;

struct TableListColumn {
    std::string title;
    bool visible = true;
    int32_t number = 0;         // 1-based over all columns
    int32_t visibleNumber = 0;  // 1-based over the visible columns, 0 for a hidden one
    int32_t width = 1;
    int32_t fixedWidth = 0;  // 0 or less: the width follows the texts
    // Set by the last paint.
    int32_t x = 0;
    int32_t drawnWidth = 0;
    bool drawn = false;
};

struct TableListRow {
    bool marked = false;
    int32_t number = 0;  // 1-based in the order of creation
    int32_t paintedY = 0;
    std::vector<std::string> cells;  // one per column, in column order
};

// Where the parts of a table window lie for its client size, in pixels.
struct TableListLayout {
    static constexpr int32_t kGap = 2;

    static TableListLayout Compute(int32_t width, int32_t height, const TableTextMeasure& measure,
                                   bool markers);
    // The rows a page up or down moves by.
    int32_t PageRows() const;

    int32_t width = 0;
    int32_t height = 0;
    int32_t textHeight = 0;
    int32_t rowHeight = 0;
    int32_t rowsTop = 0;
    int32_t statusSeparator = 0;
    int32_t barThickness = 0;
    int32_t dataRight = 0;
    int32_t dataBottom = 0;
    int32_t dataLeft = 0;
    TableRect horizontalBar;
    TableRect verticalBar;
    int32_t statusTop = 0;
    TableRect emptyBox;
    TableRect totalBox;
    TableRect firstBox;
    TableRect selectedBox;
};

// The window of a table as its model sees it.
class TableListView {
public:
    virtual ~TableListView() = default;
    virtual void Repaint() = 0;
    virtual void RepaintArea(const TableRect& area) = 0;
    virtual void Raise() = 0;
    // Closes the window, which forgets the model at once.
    virtual void Close() = 0;
};

// The window that a table window is opened for.
class TableListOwner {
public:
    virtual ~TableListOwner() = default;
    // Opens a window on the table; the window calls WindowDestroyed when the user closes it.
    virtual TableListView* OpenTableWindow(TableList& table) = 0;
    virtual void TakeFocus() = 0;
};

// The rows of a result as cell texts, with the state of the window that shows them: the first
// visible row and column, the marked rows, and the layout of the last paint. A paint visits
// only the rows and columns that fit in the window, whatever the size of the result.
class TableList {
public:
    enum class Key { PageUp, PageDown, Home, End, Up, Down, Left, Right, Other };
    enum class Scroll { LineBack, LineOn, PageBack, PageOn, ThumbPosition, Top, Bottom, Other };

    // The window's commands, counted from the command base.
    static constexpr int32_t kCloseCommand = 0;
    static constexpr int32_t kSelectAllCommand = 3;
    static constexpr int32_t kDeselectAllCommand = 4;

    static constexpr TableRgb kCellBackground{192, 192, 192};
    static constexpr TableRgb kCellText{0, 0, 0};
    static constexpr TableRgb kMarker{255, 255, 0};
    static constexpr TableRgb kHeaderBackground{128, 128, 128};
    static constexpr TableRgb kHeaderText{255, 255, 255};
    static constexpr TableRgb kWhite{255, 255, 255};
    static constexpr TableRgb kGrey{128, 128, 128};

    // No title gives "Table". The commands of the window are numbered from the command base:
    // Close, the vertical and horizontal scroll bars, Select all, Deselect all.
    TableList(std::string title, int32_t commandBase, const TableTextMeasure& measure);
    ~TableList();
    TableList(const TableList&) = delete;
    TableList& operator=(const TableList&) = delete;

    TableListColumn& AddColumn(std::string title, bool visible, int32_t fixedWidth);
    TableListRow& AddRow();
    void SetCell(TableListRow& row, int32_t columnNumber, std::string text);
    // Raises the open window, or opens one: from the first column, every row unmarked.
    void Show(TableListOwner& owner);
    void SelectAll(bool marked);
    // The command of the window's menu; false for one that is not the table's.
    bool OnCommand(int32_t command);
    void WindowDestroyed();

    // Paints the whole client area and keeps the layout for the input handlers.
    void Paint(TableListCanvas& canvas, int32_t width, int32_t height);
    const TableListLayout& Layout() const { return layout; }
    // A left press or double click: toggles the mark of the row under the point; false when
    // no row lies there.
    bool Click(TablePoint at);
    // False for a key the table does not handle.
    bool OnKey(Key key);
    // The scroll bars' actions; the position is that of the thumb. True when the first
    // visible row or column changed (the window is then repainted).
    bool ScrollRows(Scroll action, int32_t position = 0);
    bool ScrollColumns(Scroll action, int32_t position = 0);

    const std::string& Title() const { return title; }
    int32_t CommandBase() const { return commandBase; }
    const std::deque<TableListColumn>& Columns() const { return columns; }
    const std::deque<TableListRow>& Rows() const { return rows; }
    int32_t RowCount() const { return static_cast<int32_t>(rows.size()); }
    int32_t VisibleColumnCount() const { return visibleColumnCount; }
    int32_t SelectedCount() const { return selectedCount; }
    // The number of the first visible row, 0 without rows.
    int32_t FirstRowNumber() const;
    // The first visible column, none before the window opened.
    const TableListColumn* FirstColumn() const;
    bool HasWindow() const { return window != nullptr; }
    // The rows the last paint visited.
    size_t LastPaintedRowCount() const { return lastPaintedRows; }

private:
    void Repaint();
    void Widen(TableListColumn& column, const std::string& text);
    void PaintSeparator(TableListCanvas& canvas, int32_t y) const;
    void PaintBox(TableListCanvas& canvas, const TableRect& box, const std::string& text,
                  TableRgb background, TableRgb textColour, bool framed) const;
    void PaintStatus(TableListCanvas& canvas) const;
    int32_t PaintColumnTitles(TableListCanvas& canvas);
    void PaintMarker(TableListCanvas& canvas, int32_t y, bool marked) const;
    // The index of the visible column after or before the index, or -1.
    int32_t NextVisible(int32_t from) const;
    int32_t PreviousVisible(int32_t from) const;
    bool SetFirstRow(size_t index);
    bool SetFirstColumn(int32_t index);
    int32_t PageBackColumn() const;
    int32_t PageOnColumn() const;

    std::string title;
    int32_t commandBase;
    const TableTextMeasure& measure;
    bool markers = true;
    std::deque<TableListColumn> columns;  // references to columns stay valid
    int32_t visibleColumnCount = 0;
    std::deque<TableListRow> rows;
    size_t firstRow = 0;
    int32_t firstColumn = -1;
    int32_t selectedCount = 0;
    TableListView* window = nullptr;
    TableListOwner* focusOwner = nullptr;
    TableListLayout layout;
    std::vector<size_t> drawnColumns;  // by the last paint, left to right
    int32_t drawnEnd = 0;
    size_t lastPaintedRows = 0;
};

}  // namespace mornik
