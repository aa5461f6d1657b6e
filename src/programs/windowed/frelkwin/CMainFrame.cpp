/*
 * Builds the main window and passes its commands on to the script windows in an MDI area. Most
 * Script and View actions call a member function of the active view, and viewCommands pairs each
 * of those with the test that UpdateCommands uses to enable it, whenever a view reports a change
 * or another window becomes active. Files from the dialog, the recent list, a drop or the
 * program's arguments all go through OpenDocumentFile, which returns to a window already showing
 * that path. The menus must be made before the toolbar, which picks its actions from them by
 * position.
 */
#include "programs/windowed/frelkwin/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <stdexcept>

#include "programs/windowed/frelkwin/CChildFrame.h"
#include "programs/windowed/frelkwin/CFrelkWinApp.h"
#include "programs/windowed/frelkwin/CFrelkWinDoc.h"
#include "programs/windowed/frelkwin/CFrelkWinView.h"
#include "programs/windowed/frelkwin/FrelkWinPrompts.h"
#include "programs/windowed/frelkwin/PreferencesSheet.h"

namespace {

constexpr size_t kMaxStartupErrorText = 2048;

// "Status text\nTool tip" of a command.
void SetStatusTexts(QAction* action, const QString& status) {
    const QStringList parts = status.split('\n');
    action->setStatusTip(parts.value(0));
    // A text without a line break, such as "Arrange windows so they overlap", has no second part
    // and serves as the tool tip as well.
    action->setToolTip(parts.value(1, parts.value(0)));
}

}  // namespace

CMainFrame::CMainFrame(CFrelkWinApp& app) : app(app), mdiArea(new QMdiArea(this)) {
    setWindowTitle("FrelkWin");
    setCentralWidget(mdiArea);
    setAcceptDrops(true);
    resize(800, 560);
    // The slots connected below use the menus, so these come first. The UpdateCommands call at the
    // end then sets the commands to their state for no open window.
    CreateMenus();
    CreateBars();
    BindPaneKeys();
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::UpdateCommands);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::FillWindowList);
    UpdateCommands();
}

CMainFrame::~CMainFrame() {
    // The script windows go while the frame's members are still there, and without updating
    // the commands or the window list of a frame that is going (a view that loses the focus
    // as it goes gives its frame a title).
    disconnect(mdiArea, nullptr, this, nullptr);
    for (QMdiSubWindow* window : mdiArea->subWindowList()) {
        // The frames and views have signals connected straight to this frame, so cutting off the
        // MDI area alone would still let StateChanged or a title change through.
        disconnect(window, nullptr, this, nullptr);
        disconnect(window->widget(), nullptr, this, nullptr);
    }
    delete mdiArea;
}

bool CMainFrame::Create() {
    try {
        if (!engineControl.Create(engineEvents)) {
            // A false result is turned into an exception, so that it ends in the same warning as a
            // std::exception thrown by the calls below.
            throw std::runtime_error("Cannot create Frelk COM object: " +
                                     engineControl.GetCreationError());
        }
        ApplicationInfo texts;
        texts.name = "FrelkDll";
        texts.version = engineControl.GetFrelkVersion();
        texts.copyright = engineControl.GetFrelkCopyright();
        texts.author = engineControl.GetFrelkAuthor();
        texts.email = engineControl.GetFrelkEmail();
        texts.compiled = engineControl.GetFrelkCompiled();
        app.SetEngineTexts(texts);
        return true;
    } catch (const std::exception& error) {
        const std::string text = std::string(error.what()).substr(0, kMaxStartupErrorText);
        // InitInstance shows the frame only after this method has succeeded, so the warning
        // belongs to whichever widget has the focus, which may be none.
        app.Prompts().ShowWarning(QApplication::focusWidget(), "FrelkWin Startup Error",
                                  QString::fromStdString(text));
        return false;
    }
}

QAction* CMainFrame::AddAction(QMenu* menu, const QString& text, const QKeySequence& key,
                               const QString& status) {
    QAction* action = menu->addAction(text);
    // The part of the text after the tab is only what the menu displays, and this call is what
    // makes the key work. An empty key leaves the action without a shortcut.
    action->setShortcut(key);
    SetStatusTexts(action, status);
    return action;
}

QAction* CMainFrame::AddCommand(QMenu* menu, const QString& text, const QKeySequence& key,
                                const QString& status, void (CFrelkWinView::*command)()) {
    QAction* action = AddAction(menu, text, key, status);
    connect(action, &QAction::triggered, this, [this, command] {
        // The view is looked up when the action is triggered, not when it is made, so one action
        // serves whichever window is active at that moment.
        if (CFrelkWinView* view = ActiveView()) {
            (view->*command)();
        }
    });
    return action;
}

void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    connect(AddAction(file, "&New\tCtrl+N", QKeySequence("Ctrl+N"), "Create a new document\nNew"),
            &QAction::triggered, this, &CMainFrame::NewDocument);
    connect(AddAction(file, "&Open...\tCtrl+O", QKeySequence("Ctrl+O"),
                      "Open an existing document\nOpen"),
            &QAction::triggered, this, &CMainFrame::OnOpen);
    QAction* close = AddAction(file, "&Close", {}, "Close the active document\nClose");
    connect(close, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* current = mdiArea->currentSubWindow()) {
            // Going through close() lets CChildFrame::closeEvent refuse while the script runs.
            current->close();
        }
    });
    // The actions in windowCommands need just an active window, while those in viewCommands also
    // ask the view about its state.
    windowCommands.push_back(close);
    connect(AddAction(file, "Pr&eferences\tCtrl+E", QKeySequence("Ctrl+E"),
                      "Set General Preference Settings\nPreferences (Ctrl+E)"),
            &QAction::triggered, this, &CMainFrame::OnPreferences);
    file->addSeparator();
    QAction* print = AddAction(file, "&Print...\tCtrl+P", QKeySequence("Ctrl+P"),
                               "Print the active document\nPrint");
    connect(print, &QAction::triggered, this, &CMainFrame::OnPrint);
    QAction* preview = AddAction(file, "Print Pre&view", {}, "Display full pages\nPrint Preview");
    connect(preview, &QAction::triggered, this, &CMainFrame::OnPrintPreview);
    windowCommands.insert(windowCommands.end(), {print, preview});
    connect(AddAction(file, "P&rint Setup...", {}, "Change the printer and printing options"),
            &QAction::triggered, this, &CMainFrame::OnPrintSetup);
    file->addSeparator();
    recentMenu = file->addMenu("Recent &Files");
    // The entries are made each time the menu is about to open, so the list need not be followed
    // as it changes.
    connect(recentMenu, &QMenu::aboutToShow, this, &CMainFrame::FillRecentFiles);
    file->addSeparator();
    connect(AddAction(file, "E&xit", {}, "Quit the application\nExit"), &QAction::triggered, this,
            &QWidget::close);

    scriptMenu = menuBar()->addMenu("&Script");
    // CreateBars takes entries from this list by index: 0 is Execute, 1 Cancel, 4 Save Log and 6
    // Clear View. An entry inserted among them would put the toolbar icons on other commands, so
    // those indexes must change with it.
    viewCommands = {
        {AddCommand(scriptMenu, "&Execute\tF2", Qt::Key_F2,
                    "Execute Current Script\nExecute Script (F2)", &CFrelkWinView::OnExecute),
         &CFrelkWinView::CanExecute},
        {AddCommand(scriptMenu, "Ca&ncel\tCtrl+Q", QKeySequence("Ctrl+Q"),
                    "Cancel currently executing script\nCancel (Ctrl+Q)", &CFrelkWinView::OnCancel),
         &CFrelkWinView::CanCancel},
        {AddCommand(scriptMenu, "&Change Script...\tCtrl+C", QKeySequence("Ctrl+C"),
                    "Change name of Script\nSet Script Name (Ctrl+C)",
                    &CFrelkWinView::OnChangeScript),
         &CFrelkWinView::CanChangeScript},
        {AddCommand(scriptMenu, "Edit Script...\tF3", Qt::Key_F3,
                    "Edit current source script file\nEdit Script (F3)",
                    &CFrelkWinView::OnEditScript),
         &CFrelkWinView::CanEditScript},
    };

    QMenu* view = menuBar()->addMenu("&View");
    viewCommands.push_back({AddCommand(view, "&Save Log to File...\tCtrl+S", QKeySequence("Ctrl+S"),
                                       "Save current log window to file\nSave Log (Ctrl+S)",
                                       &CFrelkWinView::OnSaveLog),
                            &CFrelkWinView::CanSaveLog});
    // Copying needs only lines in the log and so works during a run, whereas saving waits for its
    // end.
    viewCommands.push_back(
        {AddCommand(view, "Copy Log to Clipboard\tCtrl+Ins", QKeySequence("Ctrl+Ins"),
                    "Copy log to clipboard\nCopy to clipboard (Ctrl+Ins)", &CFrelkWinView::OnCopy),
         &CFrelkWinView::HasLines});
    viewCommands.push_back({AddCommand(view, "Clear View\tDel", Qt::Key_Delete,
                                       "Clear Log Window\nClear (Del)", &CFrelkWinView::OnClear),
                            &CFrelkWinView::HasLines});
    view->addSeparator();
    QAction* toolbarToggle = view->addAction("&Toolbar");
    // The toolbar does not exist yet. CreateBars finds this action by its object name, makes it
    // checkable and connects it to the bar.
    toolbarToggle->setObjectName("ToolbarToggle");
    QAction* statusToggle = view->addAction("&Status Bar");
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    connect(statusToggle, &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });

    windowMenu = menuBar()->addMenu("&Window");
    connect(AddAction(windowMenu, "&New Window", {}, "Open another window for the active document"),
            &QAction::triggered, this, &CMainFrame::OnNewWindow);
    connect(AddAction(windowMenu, "&Cascade", {}, "Arrange windows so they overlap"),
            &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    connect(AddAction(windowMenu, "&Tile", {}, "Arrange windows as non-overlapping tiles"),
            &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);
    connect(
        AddAction(windowMenu, "&Arrange Icons", {}, "Arrange icons at the bottom of the window"),
        &QAction::triggered, this, &CMainFrame::OnArrangeIcons);
    // FillWindowList appends its entries to the end of the menu, so they appear below this
    // separator.
    windowMenu->addSeparator();

    QMenu* help = menuBar()->addMenu("&Help");
    connect(AddAction(help, "&About FrelkWin...", {},
                      "Display program information, version number and copyright\nAbout"),
            &QAction::triggered, &app, &CFrelkWinApp::ShowAbout);
}

void CMainFrame::BindPaneKeys() {
    // F6 and Shift+F6 move between the panes of a split window. The script windows are never
    // split, so the keys are taken here and do nothing.
    auto* nextPane = new QAction(this);
    nextPane->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    addAction(nextPane);
}

void CMainFrame::CreateBars() {
    QToolBar* tools = addToolBar("Standard");
    tools->setObjectName("Standard");
    tools->setMovable(true);
    tools->setAllowedAreas(Qt::AllToolBarAreas);
    // The bar gets the same action object as the menu, so enabling or disabling a command acts on
    // both places at once.
    const auto addTool = [&](QStyle::StandardPixmap icon, QAction* action) {
        action->setIcon(style()->standardIcon(icon));
        tools->addAction(action);
    };
    // The first menu is File, and its first two actions are New and Open. Putting another action
    // above them would give it their icon and place on the toolbar.
    const QList<QAction*> fileActions = menuBar()->actions().at(0)->menu()->actions();
    addTool(QStyle::SP_FileIcon, fileActions.at(0));
    addTool(QStyle::SP_DialogOpenButton, fileActions.at(1));
    tools->addSeparator();
    addTool(QStyle::SP_MediaPlay, viewCommands.at(0).first);
    addTool(QStyle::SP_MediaStop, viewCommands.at(1).first);
    addTool(QStyle::SP_DialogSaveButton, viewCommands.at(4).first);
    addTool(QStyle::SP_DialogResetButton, viewCommands.at(6).first);
    QAction* toolbarToggle = findChild<QAction*>("ToolbarToggle");
    toolbarToggle->setCheckable(true);
    toolbarToggle->setChecked(true);
    connect(toolbarToggle, &QAction::toggled, tools, &QToolBar::setVisible);
    statusBar()->showMessage("Ready");
}

CFrelkWinView* CMainFrame::ActiveView() const {
    // The current window stays set while the application is in the background, which the active
    // one does not. The cast passes a null pointer through, so no open window gives no view.
    auto* frame = qobject_cast<CChildFrame*>(mdiArea->currentSubWindow());
    return frame ? &frame->GetView() : nullptr;
}

std::vector<CFrelkWinView*> CMainFrame::AllViews() const {
    std::vector<CFrelkWinView*> views;
    for (QMdiSubWindow* window : mdiArea->subWindowList()) {
        if (auto* frame = qobject_cast<CChildFrame*>(window)) {
            views.push_back(&frame->GetView());
        }
    }
    return views;
}

void CMainFrame::UpdateCommands() {
    CFrelkWinView* view = ActiveView();
    // Each second member is a pointer to one of the view's tests. It is called only after the null
    // check, and with no view everything here is disabled.
    for (const auto& [action, isEnabled] : viewCommands) {
        action->setEnabled(view != nullptr && (view->*isEnabled)());
    }
    for (QAction* action : windowCommands) {
        action->setEnabled(view != nullptr);
    }
    // Without a script window the menu bar has no Script and Window menus.
    scriptMenu->menuAction()->setVisible(view != nullptr);
    windowMenu->menuAction()->setVisible(view != nullptr);
}

void CMainFrame::CreateScriptWindow(std::shared_ptr<CFrelkWinDoc> document) {
    // The view becomes a child of the frame in the frame's constructor, and the frame a child of
    // the MDI area in addSubWindow. Nothing here deletes them: closing the window does, or the end
    // of the area.
    auto* view = new CFrelkWinView(app, std::move(document));
    auto* frame = new CChildFrame(*view, app.Prompts());
    connect(view, &CFrelkWinView::StateChanged, this, &CMainFrame::UpdateCommands);
    // A frame that goes may take the current window with it.
    connect(frame, &QObject::destroyed, this, &CMainFrame::UpdateCommands, Qt::QueuedConnection);
    // This connection and the one above are queued, so the slots run from the event loop and not
    // in the middle of the frame's destruction, when the area may still list it.
    connect(frame, &QObject::destroyed, this, &CMainFrame::FillWindowList, Qt::QueuedConnection);
    connect(frame, &QWidget::windowTitleChanged, this, &CMainFrame::FillWindowList);
    mdiArea->addSubWindow(frame);
    // The window's own menu closes it with Ctrl+F4 alone.
    for (QAction* entry : frame->systemMenu()->actions()) {
        if (!entry->shortcuts().isEmpty()) {
            entry->setShortcut(QKeySequence("Ctrl+F4"));
        }
    }
    // Each new window a step further down and right than the one before, as in a cascade.
    const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    // The new frame is already in the list, hence the minus one. With a title bar of 20 pixels the
    // step is 24: the first window lands at 0, the third at 48, and the ninth is back at 0.
    const int offset = step * static_cast<int>((mdiArea->subWindowList().size() - 1) % 8);
    frame->setGeometry(QRect(QPoint(offset, offset), mdiArea->size() * 0.8));
    frame->show();
    mdiArea->setActiveSubWindow(frame);
    UpdateCommands();
}

void CMainFrame::NewDocument() {
    CreateScriptWindow(std::make_shared<CFrelkWinDoc>());
}

void CMainFrame::OnNewWindow() {
    if (CFrelkWinView* view = ActiveView()) {
        // The new view shares the document itself, not a copy, so a script path chosen in either
        // window holds for both, while log and run stay separate.
        CreateScriptWindow(view->GetDocumentReference());
    }
}

void CMainFrame::OnArrangeIcons() {
    const QSize area = mdiArea->viewport()->size();
    int left = 0;
    int bottom = area.height();
    for (QMdiSubWindow* window : mdiArea->subWindowList()) {
        if (!window->isMinimized()) {
            continue;
        }
        const QSize size = window->size();
        // A full row sends the next icon to the left of the row above. With an area of 500 by 400
        // and three icons of 200 by 30, two go to x 0 and 200 at y 370, and the third would end at
        // 600, so it goes to x 0, y 340. The test for left > 0 keeps an icon wider than the area
        // from skipping an empty row.
        if (left > 0 && left + size.width() > area.width()) {
            left = 0;
            bottom -= size.height();
        }
        window->move(left, bottom - size.height());
        left += size.width();
    }
}

void CMainFrame::FillWindowList() {
    // Only the entries made here are taken out, so the fixed commands of the menu stay.
    for (QAction* entry : windowListEntries) {
        windowMenu->removeAction(entry);
        // The entry may be the one whose choice led here.
        entry->deleteLater();
    }
    windowListEntries.clear();
    const QMdiSubWindow* current = mdiArea->currentSubWindow();
    int number = 1;
    for (QMdiSubWindow* window : mdiArea->subWindowList()) {
        // A single ampersand in menu text marks the access key and is not shown, so a&b has to be
        // written as a&&b.
        const QString title = window->windowTitle().replace('&', "&&");
        // Windows 1 to 9 get their digit as access key, and from 10 on the number is plain text.
        // The title is filled in last, so a %1 inside it is not taken for a place to fill.
        const QString text = QString(number <= 9 ? "&%1 %2" : "%1 %2").arg(number).arg(title);
        ++number;
        QAction* entry = windowMenu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(window == current);
        // The guarded pointer turns null when its window is deleted, so an entry that outlives its
        // window selects nothing.
        connect(entry, &QAction::triggered, this, [this, target = QPointer(window)] {
            if (target) {
                mdiArea->setActiveSubWindow(target);
            }
            // Choosing the current window again keeps its check.
            FillWindowList();
        });
        windowListEntries.push_back(entry);
    }
}

void CMainFrame::OpenDocumentFile(const std::string& path) {
    // The full path makes a relative name and an absolute one for the same place compare equal
    // below.
    const std::string fullPath =
        QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    // The path is added before the search for an open window, so returning to an open script also
    // reaches the recent list.
    app.RecentFiles().Add(fullPath);
    for (CFrelkWinView* view : AllViews()) {
        if (view->GetDocument().GetScriptPath() == fullPath) {
            // The view's parent is its frame, which setWidget made so. A script already open is
            // only brought to the front and is not run again.
            mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
            return;
        }
    }
    auto document = std::make_shared<CFrelkWinDoc>();
    // The window comes before OnOpenDocument, which acts on the views the document has at that
    // moment. Without one it would store the path and run nothing.
    CreateScriptWindow(document);
    document->OnOpenDocument(fullPath, app.Preferences().noExecute);
}

void CMainFrame::OnOpen() {
    const QString path =
        app.Prompts().ChooseFile(this, {false, {}, "frk", "FrelkW Files", "All files", "Open"});
    if (!path.isEmpty()) {
        OpenDocumentFile(path.toStdString());
    }
}

void CMainFrame::FillRecentFiles() {
    recentMenu->clear();
    int number = 1;
    for (const std::string& path : app.RecentFiles().GetEntries()) {
        QAction* entry = recentMenu->addAction(
            QString("&%1 %2").arg(number++).arg(QString::fromStdString(path)));
        // The lambda keeps its own copy of the path, because OpenDocumentFile changes the very
        // list that the loop's references point into.
        connect(entry, &QAction::triggered, this, [this, path] { OpenDocumentFile(path); });
    }
}

void CMainFrame::OnPreferences() {
    PreferencesSheet sheet(app.Preferences(), app.Prompts(), this);
    if (!app.Prompts().ShowModal(sheet)) {
        return;
    }
    // Storing comes first, since ApplyViewPreferences reads its values from the application and
    // not from the sheet. A dialog that was not accepted has returned before this and changes
    // nothing.
    app.StorePreferences(sheet.GetValues());
    for (CFrelkWinView* view : AllViews()) {
        view->ApplyViewPreferences();
    }
}

void CMainFrame::OnPrint() {
    if (CFrelkWinView* view = ActiveView()) {
        // Printing, preview and setup work on the same printer object, so settings made in one
        // dialog are still there in the others.
        QPrintDialog dialog(&printer, this);
        if (app.Prompts().ShowModal(dialog)) {
            view->Print(printer);
        }
    }
}

void CMainFrame::OnPrintPreview() {
    if (CFrelkWinView* view = ActiveView()) {
        QPrintPreviewDialog dialog(&printer, this);
        // The preview asks for its pages again whenever they must be redrawn, for example after a
        // change of page layout, so the view has to be able to print repeatedly. Naming the view
        // as receiver ends the connection if it is destroyed.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, view,
                [view](QPrinter* target) { view->Print(*target); });
        app.Prompts().ShowModal(dialog);
    }
}

void CMainFrame::OnPrintSetup() {
    QPageSetupDialog dialog(&printer, this);
    // The result is not needed, because an accepted dialog writes its settings into the printer
    // itself.
    app.Prompts().ShowModal(dialog);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    for (CFrelkWinView* view : AllViews()) {
        // One running view is enough to keep the program open. A cancelled run counts as running
        // until its view has been told of the end.
        if (view->IsRunning()) {
            app.Prompts().ShowWarning(this, "Active Programs",
                                      "Active programs - Cannot close application");
            event->ignore();
            return;
        }
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Without acceptance here no drop event would follow. Any URL is enough at this point, and
    // dropEvent picks out the local files.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            // Each file is opened as if chosen in the dialog: three scripts not yet open give
            // three windows and, unless noExecute is set, three runs started at once.
            OpenDocumentFile(url.toLocalFile().toStdString());
        }
    }
    event->acceptProposedAction();
}
