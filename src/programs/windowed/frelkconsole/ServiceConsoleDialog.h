#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

#include "programs/windowed/frelkconsole/ServiceTree.h"

class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;
class ServiceModel;
class UiPrompts;

// True when the service manager can be used; otherwise tells the user so.
bool CheckServiceManager(UiPrompts& prompts);

// The console: the tree of console services, the commands on them and the timer that shows
// their running state.
class ServiceConsoleDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRefreshSeconds = 10;

    ServiceConsoleDialog(ServiceModel& model, UiPrompts& prompts, QWidget* parent = nullptr);

    // What the refresh timer does when it fires: updates the images of the services whose
    // running state changed, while the check box is set.
    void OnTimer();

private:
    void BuildControls();
    QTreeWidgetItem* SelectedItem(const char* errorTitle);
    void Refresh();

    void OnAdd();
    void OnShowInformation();
    void OnDelete();
    void OnStart();
    void OnStop();
    void OnShowLog();
    void OnResetLog();
    void OnLocations();
    void OnAbout();
    void OnStartAll();
    void OnStopAll();

    ServiceModel& model;
    UiPrompts& prompts;
    QTreeWidget* tree = nullptr;
    std::unique_ptr<ServiceTree> treeView;
    QCheckBox* refreshOnTimer = nullptr;
    QTimer refreshTimer;
};
