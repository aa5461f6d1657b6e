#pragma once

#include <QMainWindow>
#include <QPrinter>
#include <memory>
#include <string>
#include <vector>

#include "programs/windowed/CFrelk.h"
#include "programs/windowed/EngineEvents.h"

class CFrelkWinApp;
class CFrelkWinDoc;
class CFrelkWinView;
class QAction;
class QMdiArea;
class QMenu;

// FrelkWin's main frame: the script windows in a multiple-document area, the menus, toolbar
// and status bar, the check at start-up that the engine can be reached, and the guard that
// keeps the program open while a script runs.
class CMainFrame final : public QMainWindow {
    Q_OBJECT

public:
    explicit CMainFrame(CFrelkWinApp& app);
    ~CMainFrame() override;

    // Creates the engine control and reads its texts into the application; on a failure shows
    // "FrelkWin Startup Error" with the reason and returns false.
    bool Create();

    void NewDocument();
    // Opens a script window for the file (or activates the one open), which shows the
    // script's program information or runs it.
    void OpenDocumentFile(const std::string& path);

    // The script view of the current script window, or null.
    CFrelkWinView* ActiveView() const;
    std::vector<CFrelkWinView*> AllViews() const;

    void OnPreferences();
    void OnNewWindow();
    // Lines the minimised script windows up along the bottom of the window area, left to
    // right, starting a row higher when one is full.
    void OnArrangeIcons();
    // Enables the commands as the current view's state allows.
    void UpdateCommands();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Ignores the engine's events: the control only answers the start-up check.
    class NoEngineEvents final : public EngineEvents {
    public:
        void OnLogMessage(int32_t, const std::string&) override {}
        void OnWinHost(const std::string&, const std::string&, int32_t) override {}
    };

    QAction* AddCommand(QMenu* menu, const QString& text, const QKeySequence& key,
                        const QString& status, void (CFrelkWinView::*command)());
    QAction* AddAction(QMenu* menu, const QString& text, const QKeySequence& key,
                       const QString& status);
    void CreateMenus();
    void CreateBars();
    void CreateScriptWindow(std::shared_ptr<CFrelkWinDoc> document);
    void OnOpen();
    void OnPrint();
    void OnPrintPreview();
    void OnPrintSetup();
    void FillRecentFiles();
    // The open script windows at the end of the Window menu, numbered, the current one checked.
    void FillWindowList();
    void BindPaneKeys();

    CFrelkWinApp& app;
    QMdiArea* mdiArea;
    NoEngineEvents engineEvents;
    CFrelk engineControl;
    QPrinter printer;
    QMenu* scriptMenu = nullptr;
    QMenu* windowMenu = nullptr;
    QMenu* recentMenu = nullptr;
    // The commands that need a script window, with the test of whether each is enabled.
    std::vector<std::pair<QAction*, bool (CFrelkWinView::*)() const>> viewCommands;
    std::vector<QAction*> windowCommands;
    std::vector<QAction*> windowListEntries;
};
