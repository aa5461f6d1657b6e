/*
 * Builds the main window, an area of document sub-windows with its menus, and runs the program
 * around it. Commands of the Sql menu go to the view of whichever document is active when they are
 * triggered. After such a command, and whenever the active document changes or one is destroyed,
 * the commands are enabled again from that view's state. The start-up function opens the display
 * and then the ODBC interface before it creates the frame.
 */
#include "programs/mornik/window/CMainFrame.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <clocale>
#include <cstdio>

#include "platform/gui/display/ProgramDisplay.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/window/CMornikView.h"
#include "programs/mornik/window/MornikDialogs.h"
#include "programs/mornik/window/WindowPrompts.h"

namespace mornik {

namespace {

constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 600;
constexpr int kDocumentWidth = 640;
constexpr int kDocumentHeight = 360;

}  // namespace

CMainFrame::CMainFrame(WindowPrompts& prompts) : prompts(prompts) {
    setWindowTitle(kTitle);
    setCentralWidget(&area);
    // The menus must exist before OnActivated can run, since it uses their actions.
    AddMenus();
    connect(&area, &QMdiArea::subWindowActivated, this, [this] { OnActivated(); });
    resize(kDefaultWidth, kDefaultHeight);
    // Called once by hand to set the state without a document: plain title, Sql and Window menus
    // hidden.
    OnActivated();
}

CMainFrame::~CMainFrame() {
    // Sub-windows going down with the frame still send signals; the flag makes OnActivated ignore
    // them instead of touching menus that are being destroyed.
    closing = true;
}

// The view is looked up at the moment of triggering, so one action serves all documents.
QAction* CMainFrame::AddCommand(QMenu& menu, const char* text, QKeySequence key,
                                void (CMornikView::*command)()) {
    QAction* action = menu.addAction(text);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, [this, command] {
        if (CMornikView* view = ActiveView()) {
            (view->*command)();
        }
        // A command may open or close the connection, which changes what can be done next.
        UpdateCommands();
    });
    return action;
}

void CMainFrame::AddMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* newDocument = file->addAction("&New\tCtrl+N");
    // The key after the tab in the text is only displayed; the shortcut set here makes it work.
    newDocument->setShortcut(QKeySequence("Ctrl+N"));
    connect(newDocument, &QAction::triggered, this, [this] { NewDocument(); });
    closeDocument = file->addAction("&Close\tCtrl+C");
    closeDocument->setShortcut(QKeySequence("Ctrl+C"));
    connect(closeDocument, &QAction::triggered, &area, &QMdiArea::closeActiveSubWindow);
    file->addSeparator();
    QAction* exit = file->addAction("E&xit\tEsc");
    exit->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    sqlMenu = menuBar()->addMenu("&Sql");
    openConnection = AddCommand(*sqlMenu, "&Open ODBC connection...\tF4", Qt::Key_F4,
                                &CMornikView::OpenConnection);
    closeConnection = AddCommand(*sqlMenu, "&Close ODBC connection\tF3", Qt::Key_F3,
                                 &CMornikView::CloseConnection);
    sqlMenu->addSeparator();
    executeSql =
        AddCommand(*sqlMenu, "&Execute SQL commands...\tF5", Qt::Key_F5, &CMornikView::ExecuteSql);
    showResult = AddCommand(*sqlMenu, "&Show last SELECT result...\tF6", Qt::Key_F6,
                            &CMornikView::ShowLastResult);
    sqlMenu->addSeparator();
    tableLookup = AddCommand(*sqlMenu, "&Table Lookup\tF7", Qt::Key_F7, &CMornikView::TableLookup);

    windowMenu = menuBar()->addMenu("&Window");
    connect(windowMenu->addAction("&Cascade"), &QAction::triggered, &area,
            &QMdiArea::cascadeSubWindows);
    connect(windowMenu->addAction("&Tile"), &QAction::triggered, &area, &QMdiArea::tileSubWindows);
    connect(windowMenu->addAction("&Arrange Icons"), &QAction::triggered, &area,
            &QMdiArea::tileSubWindows);

    QMenu* help = menuBar()->addMenu("&Help");
    connect(help->addAction("&About VINTREL..."), &QAction::triggered, this, [this] {
        AboutDialog about(this);
        this->prompts.Run(about);
    });
}

// The sub-window takes ownership of the view and is deleted on closing, so the returned reference
// is good only until the document is closed.
CMornikView& CMainFrame::NewDocument() {
    auto* view = new CMornikView(prompts);
    QMdiSubWindow* window = area.addSubWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The window's own menu closes it with Ctrl+F4 alone.
    for (QAction* entry : window->systemMenu()->actions()) {
        // Entries without a shortcut are left as they are.
        if (!entry->shortcuts().isEmpty()) {
            entry->setShortcut(QKeySequence("Ctrl+F4"));
        }
    }
    window->setWindowTitle(QString("VINTREL%1").arg(++documentCount));
    window->resize(kDocumentWidth, kDocumentHeight);
    // Closing the last document leaves none active, and this brings the title and menus up to date
    // once it is gone.
    connect(window, &QObject::destroyed, this, [this] { OnActivated(); });
    window->show();
    area.setActiveSubWindow(window);
    view->setFocus();
    OnActivated();
    return *view;
}

// Null without an active sub-window, or when its widget is not a CMornikView.
CMornikView* CMainFrame::ActiveView() const {
    QMdiSubWindow* window = area.activeSubWindow();
    return window != nullptr ? dynamic_cast<CMornikView*>(window->widget()) : nullptr;
}

void CMainFrame::OnActivated() {
    if (closing) {
        return;
    }
    QMdiSubWindow* window = area.activeSubWindow();
    // An active document's title follows the program's, joined by a dash.
    setWindowTitle(window != nullptr ? QString("%1 - %2").arg(kTitle, window->windowTitle())
                                     : QString(kTitle));
    const bool hasDocument = window != nullptr;
    closeDocument->setVisible(hasDocument);
    sqlMenu->menuAction()->setVisible(hasDocument);
    windowMenu->menuAction()->setVisible(hasDocument);
    UpdateCommands();
}

void CMainFrame::UpdateCommands() {
    const CMornikView* view = ActiveView();
    openConnection->setEnabled(view != nullptr && view->CanOpenConnection());
    // These three need a usable connection and share one condition.
    for (QAction* action : {closeConnection, executeSql, tableLookup}) {
        action->setEnabled(view != nullptr && view->CanUseConnection());
    }
    showResult->setEnabled(view != nullptr && view->CanShowLastResult());
}

int RunMornikWindows(int argc, char** argv) {
    // The display comes first because Qt needs its application object before any widget. The
    // numeric locale is set after it, since creating that object on Unix adopts the user's locale.
    platform::ProgramDisplay display("Mornik", argc, argv);
    if (!display.IsOpen()) {
        return platform::ProgramDisplay::kExitCode;
    }
    // Numbers are read and written the same way whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    // Without ODBC the program reports the failure and ends with 1 before a main window exists.
    if (!DbEnvironment::Instance().Open()) {
        QMessageBox::critical(QApplication::focusWidget(), "Mornik startup error",
                              "Cannot open ODBC interface");
        return 1;
    }
    // Declared before the frame that uses it, so it is destroyed after the frame.
    WindowPrompts prompts;
    CMainFrame frame(prompts);
    frame.NewDocument();
    frame.show();
    return QApplication::exec();
}

}  // namespace mornik
