#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <memory>

#include "programs/mornik/CMornikDoc.h"
#include "programs/mornik/MessagePaneView.h"
#include "programs/mornik/window/QtTableCanvas.h"

namespace mornik {

class WindowPrompts;

// A document window's view: draws the document's message pane and carries the commands of the
// Sql menu. It owns its document, which lives as long as the window.
class CMornikView : public QAbstractScrollArea, public MessagePaneView, public TableListOwner {
public:
    CMornikView(WindowPrompts& prompts, QWidget* parent = nullptr);
    ~CMornikView() override;

    CMornikDoc& Document() { return *document; }

    // The Sql menu's commands and when each may be chosen.
    void OpenConnection();
    void CloseConnection();
    void ExecuteSql();
    void ShowLastResult();
    void TableLookup();
    bool CanOpenConnection() const { return !document->IsConnected(); }
    bool CanUseConnection() const { return document->IsConnected(); }
    bool CanShowLastResult() const { return document->CanShowResult(); }

    // MessagePaneView
    PaneSize FontSize() const override;
    PaneSize MeasureText(const std::string& text) const override;
    int32_t ClientHeight() const override;
    PanePoint ScrollPosition() const override;
    void SetScrollSizes(PaneSize total, PaneSize line) override;
    void ScrollTo(PanePoint position) override;
    void Repaint() override;
    // The least time between two paintings that Repaint makes at once.
    static constexpr int kRepaintIntervalMs = 100;

    // TableListOwner
    TableListView* OpenTableWindow(TableList& table) override;
    void TakeFocus() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollRanges();

    WindowPrompts& prompts;
    QtTextMeasure tableMeasure;
    std::unique_ptr<CMornikDoc> document;
    PaneSize scrollTotal{100, 100};
    QElapsedTimer sincePainted;
};

}  // namespace mornik
