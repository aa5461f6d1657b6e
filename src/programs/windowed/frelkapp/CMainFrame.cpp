/*
 * Turns menu choices, queued commands and close requests into work for the application object, and
 * keeps the menus in step with the control file and the running state. Items made by AddCommand
 * are stored under their command id and lead to OnCommand, which starts an entry, shows help or
 * hands the id on to the view. BuildApplicationsMenu replaces the items that come from the control
 * file and sets the id ranges OnCommand accepts. Closing may take two passes: closeEvent first
 * asks the application to stop, and kBackgroundEnded later closes the window for good.
 */
#include "programs/windowed/frelkapp/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

#include "programs/windowed/frelkapp/ApplicationAboutText.h"
#include "programs/windowed/frelkapp/CFrelkAppApp.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/CFrelkAppView.h"
#include "programs/windowed/frelkapp/FrelkAppCommands.h"
#include "programs/windowed/frelkapp/FrelkAppPrompts.h"
#include "programs/windowed/frelkapp/FrelkAppTexts.h"

namespace {

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// A command id an entry of the control file may have: to run it or to show its help.
bool IsEntryCommand(int32_t commandId) {
    return (commandId >= CFrelkAppDoc::kFirstApplicationCommand &&
            commandId < CFrelkAppDoc::kFirstHelpCommand) ||
           (commandId >= CFrelkAppDoc::kFirstHelpCommand &&
            commandId <
                CFrelkAppDoc::kFirstHelpCommand + static_cast<int32_t>(CFrelkAppDoc::kMaxEntries));
}

}  // namespace

CMainFrame::CMainFrame(CFrelkAppApp& application)
    : application(application),
      view(new CFrelkAppView(application, this)),
      fileMenu(menuBar()->addMenu("&File")),
      applicationsMenu(menuBar()->addMenu("&Applications")),
      helpMenu(menuBar()->addMenu("&Help")) {
    setCentralWidget(view);
    // Qt shows the text after the tab in the shortcut column only; it registers no key, so the
    // keys have to be handled elsewhere.
    AddCommand(fileMenu, "Cancel Application\tCtrl-Q", FrelkAppCommands::kCancelApplication);
    fileMenu->addSeparator();
    AddCommand(fileMenu, "Save log to disk...", FrelkAppCommands::kSaveLog);
    AddCommand(fileMenu, "Clear log\tDel", FrelkAppCommands::kClearLog);
    fileMenu->addSeparator();
    AddCommand(fileMenu, "E&xit", FrelkAppCommands::kExit);
    AddCommand(helpMenu, "About...", FrelkAppCommands::kAbout);
    // The log may gain or lose lines without a command passing through OnCommand, so the states
    // are also refreshed just before the File menu appears.
    connect(fileMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    resize(640, 400);
    view->setFocus();
    // Comes last because it reads the view and the four File actions, which must all exist by
    // then.
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() = default;

// The menu owns the new action and the map only borrows the pointer. Code that deletes an action
// must therefore drop its map entry too.
QAction* CMainFrame::AddCommand(QMenu* menu, const QString& text, int32_t commandId) {
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, [this, commandId] { OnCommand(commandId); });
    commands[commandId] = action;
    return action;
}

// Null is a normal result: an invisible entry has a command id but no menu item.
QAction* CMainFrame::FindCommand(int32_t commandId) const {
    const auto found = commands.find(commandId);
    return found == commands.end() ? nullptr : found->second;
}

void CMainFrame::PostCommand(int32_t commandId) {
    // The queued call runs from the event loop of the window's thread, so the caller returns
    // before the command is handled. Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, commandId] { OnCommand(commandId); }, Qt::QueuedConnection);
}

void CMainFrame::OnCommand(int32_t commandId) {
    // Both ranges include their last id. Before a control file is read they still admit 5000 and
    // 6000, so the handlers must cope with an id that has no entry.
    if (commandId >= CFrelkAppDoc::kFirstApplicationCommand &&
        commandId <= lastApplicationCommand) {
        RunApplication(commandId);
    } else if (commandId >= CFrelkAppDoc::kFirstHelpCommand && commandId <= lastHelpCommand) {
        ShowHelp(commandId);
    } else if (commandId == FrelkAppCommands::kBackgroundEnded) {
        // The flag must be set before close(), because closeEvent runs inside that call and would
        // otherwise ask for the stop again.
        closingForGood = true;
        close();
    } else if (commandId == FrelkAppCommands::kAbout) {
        ShowAbout();
    } else if (commandId == FrelkAppCommands::kExit) {
        if (!application.IsRunning()) {
            close();
        }
    } else {
        view->OnCommand(commandId);
    }
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
    const bool running = application.IsRunning();
    const bool hasLines = view->GetLineCount() > 0;
    // Indexing is sound only because the constructor registers these four ids and
    // BuildApplicationsMenu erases none but entry ids; for an absent id, operator[] would insert a
    // null pointer.
    commands[FrelkAppCommands::kCancelApplication]->setEnabled(running);
    commands[FrelkAppCommands::kSaveLog]->setEnabled(hasLines);
    commands[FrelkAppCommands::kClearLog]->setEnabled(hasLines);
    commands[FrelkAppCommands::kExit]->setEnabled(!running);
}

void CMainFrame::RunApplication(int32_t commandId) {
    // Checked here as well as by graying the items, since a command can also arrive from a
    // function key or AUTORUN.
    if (application.IsRunning()) {
        return;
    }
    CFrelkAppDoc& document = application.GetDocument();
    ApplicationEntry* entry = document.FindEntryByCommand(commandId);
    if (entry == nullptr || entry->inactive.IsTrue(document)) {
        return;
    }
    // The items are checkable one by one and not grouped, so the old mark is cleared by hand to
    // leave just the chosen entry checked.
    for (const auto& other : document.GetEntries()) {
        if (QAction* item = FindCommand(other->commandId)) {
            item->setChecked(false);
        }
    }
    // Has to precede RunDefaultApplication, which is given no entry and relies on the default set
    // here.
    document.SetDefaultEntry(entry);
    if (QAction* item = FindCommand(commandId)) {
        item->setChecked(true);
    }
    application.RunDefaultApplication();
}

void CMainFrame::ShowHelp(int32_t commandId) {
    CFrelkAppDoc& document = application.GetDocument();
    const ApplicationEntry* entry = document.FindEntryByHelpCommand(commandId);
    if (entry == nullptr) {
        return;
    }
    const std::string helpFile = entry->helpFile.GetText(document);
    // The menu item exists if the raw value is not empty, but its registry references may still
    // expand to nothing at this moment.
    if (helpFile.empty()) {
        return;
    }
    if (!application.GetPrompts().OpenHelp(FromStd(helpFile),
                                           ApplicationEntry::IsHtmlHelp(helpFile))) {
        application.GetPrompts().ShowMessage(this, FromStd(FrelkAppTexts::ProgramTitle()),
                                             "Cannot show the help file " + FromStd(helpFile),
                                             FrelkAppPrompts::Icon::Warning);
    }
}

void CMainFrame::ShowAbout() {
    const CFrelkAppDoc& document = application.GetDocument();
    const std::string text = ApplicationAboutText(document, application.GetEngineInformation());
    application.GetPrompts().ShowAbout(this, FromStd(ApplicationAboutTitle(document)),
                                       FromStd(text));
}

void CMainFrame::BuildApplicationsMenu(CFrelkAppDoc& document) {
    // The map entries go before the actions are deleted below; otherwise FindCommand could return
    // dangling pointers.
    std::erase_if(commands, [](const auto& command) { return IsEntryCommand(command.first); });
    applicationsMenu->clear();
    const QList<QAction*> helpItems = helpMenu->actions();
    // Index 0 is the About item, which stays. With a separator and two help items the list holds
    // four actions, and 1 to 3 are deleted. The list is a copy, so removing actions does not shift
    // the indexes.
    for (qsizetype i = 1; i < helpItems.size(); ++i) {
        helpMenu->removeAction(helpItems[i]);
        delete helpItems[i];
    }
    helpItems.front()->setText(FromStd("About " + document.title.GetText(document) + "..."));
    lastApplicationCommand = CFrelkAppDoc::kFirstApplicationCommand;
    lastHelpCommand = CFrelkAppDoc::kFirstHelpCommand;
    bool helpListed = false;
    for (const auto& entry : document.GetEntries()) {
        if (!entry->invisible.IsTrue(document)) {
            QAction* item = AddCommand(applicationsMenu, FromStd(entry->GetMenuText(document)),
                                       entry->commandId);
            item->setCheckable(true);
            item->setEnabled(!entry->inactive.IsTrue(document));
            // Lies inside the visibility test, so an invisible entry marked as default is not
            // selected here.
            if (entry->isDefault.IsTrue(document)) {
                document.SetDefaultEntry(entry.get());
                item->setChecked(true);
            }
        }
        if (!entry->helpFile.IsEmpty()) {
            if (!helpListed) {
                helpMenu->addSeparator();
                helpListed = true;
            }
            AddCommand(helpMenu, FromStd(entry->GetHelpName(document) + "..."),
                       entry->helpCommandId);
        }
        // Advanced for invisible entries too, so that their ids remain within the range OnCommand
        // accepts although no menu item offers them.
        lastApplicationCommand = entry->commandId;
        lastHelpCommand = entry->helpCommandId;
    }
    view->SetMaxLines(document.maxLogLines.GetNumber(document));
    view->UpdateTitle();
    view->SetTimestamp(document.timestamp.IsTrue(document));
}

void CMainFrame::OnRunStarting() {
    SetApplicationItemsEnabled(false);
}

void CMainFrame::OnRunEnded() {
    SetApplicationItemsEnabled(true);
}

void CMainFrame::SetApplicationItemsEnabled(bool runEnded) {
    const CFrelkAppDoc& document = application.GetDocument();
    for (const auto& entry : document.GetEntries()) {
        QAction* item = FindCommand(entry->commandId);
        if (item != nullptr) {
            // While a run starts, runEnded is false and the inactive value is not expanded at all.
            // After the run it is read anew, so a changed registry value can alter which items
            // come back.
            item->setEnabled(runEnded && !entry->inactive.IsTrue(document));
        }
    }
    UpdateCommandStates();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closingForGood) {
        event->accept();
        return;
    }
    // Refusal is the default; only the last branch below accepts the event again.
    event->ignore();
    if (application.IsRunning()) {
        QWidget* over = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        const CFrelkAppDoc& document = application.GetDocument();
        application.GetPrompts().ShowMessage(
            over, FromStd(document.title.GetText(document) + " Not Finished"),
            "An application is still running. You have to cancel the current application before "
            "the window can be closed.",
            FrelkAppPrompts::Icon::Question);
        return;
    }
    // A false result means there is nothing to wait for, and the window closes now. Otherwise it
    // stays open until kBackgroundEnded arrives and closes it through the flag.
    if (!application.RequestStop()) {
        closingForGood = true;
        event->accept();
    }
}
