#pragma once

#include <QMainWindow>
#include <cstdint>
#include <map>

class CFrelkAppApp;
class CFrelkAppDoc;
class CFrelkAppView;
class QAction;
class QMenu;

// FrelkApp's window: the File, Applications and Help menus around the log view. Application
// commands (5000 + n) run the n-th entry of the control file, help commands (6000 + n) show its
// help file; while an application runs its items are grayed and the window does not close.
class CMainFrame final : public QMainWindow {
    Q_OBJECT

public:
    explicit CMainFrame(CFrelkAppApp& application);
    ~CMainFrame() override;

    CFrelkAppView& GetView() { return *view; }
    // A command of a menu, a function key or the control file's AUTORUN.
    void OnCommand(int32_t commandId);
    // Queues the command, to be handled after the current message.
    void PostCommand(int32_t commandId);
    void BuildApplicationsMenu(CFrelkAppDoc& document);
    // A run starts: the application items are grayed.
    void OnRunStarting();
    // A run has ended: the items of entries neither invisible nor inactive are enabled.
    void OnRunEnded();
    // Enables the commands of the File menu by the program's state.
    void UpdateCommandStates();

    QMenu* GetApplicationsMenu() { return applicationsMenu; }
    QMenu* GetHelpMenu() { return helpMenu; }
    QMenu* GetFileMenu() { return fileMenu; }
    QAction* FindCommand(int32_t commandId) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, const QString& text, int32_t commandId);
    void RunApplication(int32_t commandId);
    void ShowHelp(int32_t commandId);
    void ShowAbout();
    void SetApplicationItemsEnabled(bool runEnded);

    CFrelkAppApp& application;
    CFrelkAppView* view;
    QMenu* fileMenu;
    QMenu* applicationsMenu;
    QMenu* helpMenu;
    std::map<int32_t, QAction*> commands;
    int32_t lastApplicationCommand = 5000;
    int32_t lastHelpCommand = 6000;
    bool closingForGood = false;
};
