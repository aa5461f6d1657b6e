#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/gui/DynamicWindowSite.h"

class QFileDialog;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {

class DynamicControl;
class DynamicFileEdit;
class DynamicItem;
class DynamicWindow;
class GuiObserver;

// The top-level widget of one show of a DynamicWindow: it makes a widget per control, places
// them as the window lays them out, reports what the user does to the controls and the window,
// and ends the show once: on its close box, a button whose action returns false, or EndShow.
// A file field's chooser holds the frame alone while it is up and closes with it, as does a tree
// item's menu. The frame
// deletes itself after the end.
class QtWindowFrame final : public QWidget, public DynamicWindowSite {
public:
    using Ended = std::function<void()>;

    QtWindowFrame(DynamicWindow& window, GuiObserver* observer, Ended ended);
    ~QtWindowFrame() override;

    // Lays the window out, shows it and tells the observer.
    void Open();
    void EndShow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MakeControl(DynamicControl& control);
    QWidget* MakeTree(DynamicControl& control);
    QWidget* MakeComboBox(DynamicControl& control, bool editable);
    QWidget* MakeListBox(DynamicControl& control);
    QWidget* MakeRadioGroup(DynamicControl& control);
    QWidget* MakeFileEdit(DynamicControl& control);
    void BrowseForFile(const DynamicFileEdit& field, QLineEdit& edit);
    void AddItems(QTreeWidget& tree, QTreeWidgetItem* parent, const DynamicItem& item);
    void ItemEvent(QTreeWidgetItem* item, void (DynamicWindow::*operation)(DynamicItem&));
    void OpenItemMenu(QTreeWidgetItem* item);
    void PlaceControls();
    void Centre();
    // Tells the observer of the window, once the events of this turn have passed.
    void TellObserver();
    void Finish();

    DynamicWindow& window;
    GuiObserver* observer;
    Ended ended;
    bool finished = false;
    // The chooser of a file field while it is up.
    QPointer<QFileDialog> chooser;
    // The menu of a tree item while it is up.
    QPointer<QMenu> itemMenu;
    // Per control, its widget and its label (null without one).
    std::vector<QWidget*> controlWidgets;
    std::vector<QWidget*> labelWidgets;
};

}  // namespace platform
