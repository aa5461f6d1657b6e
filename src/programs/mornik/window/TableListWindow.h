#pragma once

#include <QMainWindow>
#include <QScrollBar>

#include "programs/mornik/TableList.h"

namespace mornik {

// The client area of a table window: the grid the model paints, with its two scroll bars.
class TableListGrid : public QWidget {
public:
    TableListGrid(TableList& table, QWidget* parent);

    void Forget() { table = nullptr; }
    QScrollBar& VerticalBar() { return vertical; }
    QScrollBar& HorizontalBar() { return horizontal; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceScrollBars();
    void OnScroll(QScrollBar& bar, int action);
    bool Click(QMouseEvent* event);

    TableList* table;
    QScrollBar vertical;
    QScrollBar horizontal;
};

// The top-level window that shows a result table; it draws everything from its model, which
// outlives it.
class TableListWindow : public QMainWindow, public TableListView {
public:
    TableListWindow(TableList& table, QWidget* owner);
    ~TableListWindow() override;

    void Repaint() override;
    void RepaintArea(const TableRect& area) override;
    void Raise() override;
    void Close() override;

    TableListGrid& Grid() { return grid; }

private:
    void AddMenu();

    TableList* table;
    TableListGrid grid;
};

}  // namespace mornik
