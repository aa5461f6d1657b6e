#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>

namespace mornik {

class CMornikView;
class WindowPrompts;

// The main window: document windows in a multiple-document area, the File, Sql, Window and
// Help menus with their keys, no tool bar and no status bar.
class CMainFrame : public QMainWindow {
public:
    static constexpr const char* kTitle = "VINTREL V2.7 (32 bit)";

    explicit CMainFrame(WindowPrompts& prompts);
    ~CMainFrame() override;

    // File New: a new document window titled "VINTREL" and a running number.
    CMornikView& NewDocument();
    CMornikView* ActiveView() const;
    // Enables the commands for the active document's state.
    void UpdateCommands();

    QMdiArea& Area() { return area; }
    QAction* openConnection = nullptr;
    QAction* closeConnection = nullptr;
    QAction* executeSql = nullptr;
    QAction* showResult = nullptr;
    QAction* tableLookup = nullptr;

private:
    void AddMenus();
    QAction* AddCommand(QMenu& menu, const char* text, QKeySequence key,
                        void (CMornikView::*command)());
    void OnActivated();

    WindowPrompts& prompts;
    QMdiArea area;
    int documentCount = 0;
    // Set while the frame goes: the document windows close without updating it.
    bool closing = false;
    QAction* closeDocument = nullptr;
    QMenu* sqlMenu = nullptr;
    QMenu* windowMenu = nullptr;
};

// The window mode of the program: start-up, main frame and one empty document; the exit
// status of the event loop.
int RunMornikWindows(int argc, char** argv);

}  // namespace mornik
