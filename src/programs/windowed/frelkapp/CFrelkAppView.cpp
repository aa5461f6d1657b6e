/*
 * Shows the background run's output and turns keys and commands into actions. The run never writes
 * here directly: its records wait in the document's display queue and its error reports in the
 * task library's event queue, and queued calls have the view fetch them on the user-interface
 * thread. Records can also change the program's state, by ending a run in the frame or loading
 * another control file.
 */
#include "programs/windowed/frelkapp/CFrelkAppView.h"

#include <QKeyEvent>
#include <memory>

#include "foundation/ListItem.h"
#include "foundation/MultiTaskingBase.h"
#include "programs/windowed/MessageColour.h"
#include "programs/windowed/frelkapp/ApplicationEntry.h"
#include "programs/windowed/frelkapp/BackgroundMessage.h"
#include "programs/windowed/frelkapp/CFrelkAppApp.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/CMainFrame.h"
#include "programs/windowed/frelkapp/FrelkAppCommands.h"
#include "programs/windowed/frelkapp/FrelkAppPrompts.h"
#include "programs/windowed/frelkapp/FrelkAppTexts.h"

namespace {

constexpr OutputColour kBlack = OutputRgb(0, 0, 0);
constexpr OutputColour kBlue = OutputRgb(0, 0, 255);
constexpr OutputColour kRed = OutputRgb(255, 0, 0);

}  // namespace

CFrelkAppView::CFrelkAppView(CFrelkAppApp& application, QWidget* parent)
    : OutputView(parent), application(application) {
    SetTextColour(kBlack);
}

void CFrelkAppView::AddColouredLine(const std::string& text, OutputColour colour) {
    SetTextColour(colour);
    AddText(text);
    NewLine();
    // The colour stays in force for later text, so it is put back to black after each line.
    SetTextColour(kBlack);
}

void CFrelkAppView::DrainDisplayQueue() {
    CFrelkAppDoc& document = application.GetDocument();
    // One drain may take the records of several wake-ups; the later calls then find nothing and do
    // no harm.
    for (const DisplayMessage& message : document.GetDisplayQueue().TakeAll()) {
        switch (message.kind) {
            case DisplayMessage::kLogLine:
                AddColouredLine(message.text.empty() ? " " : message.text,
                                MessageColour(message.messageType));
                break;
            case DisplayMessage::kRunEnded:
                application.GetMainFrame().OnRunEnded();
                AddColouredLine(std::string(kRunEndLength, '='), kBlue);
                break;
            case DisplayMessage::kLoadControlFile:
                // This replaces all entries and may post an automatic start. A run still using an
                // old entry keeps it alive through its request.
                document.LoadControlFile(message.text);
                break;
            default:
                break;
        }
    }
}

void CFrelkAppView::OnErrorReport() {
    // An earlier call may already have taken the event.
    if (!MultiTaskingBase::HasEvents()) {
        return;
    }
    // The item is owned here from now on. One that is not an error report is taken off the queue
    // as well and dropped without a line.
    const std::unique_ptr<ListItem> item = MultiTaskingBase::TakeEvent();
    const auto* report = dynamic_cast<const BackgroundMessage*>(item.get());
    if (report != nullptr && report->type == BackgroundMessage::kError) {
        AddColouredLine(std::string("COM Error: ") + report->text.GetText(), kRed);
    }
}

bool CFrelkAppView::OnCommand(int32_t commandId) {
    switch (commandId) {
        case FrelkAppCommands::kCancelApplication:
            application.CancelApplication();
            return true;
        case FrelkAppCommands::kSaveLog:
            SaveLog();
            return true;
        case FrelkAppCommands::kClearLog:
            Clear();
            return true;
        default:
            return false;
    }
}

// A log that cannot be saved is reported: the user would otherwise take the file for written.
void CFrelkAppView::SaveLog() {
    if (GetLineCount() == 0) {
        return;
    }
    const QString path = application.GetPrompts().AskSaveLogFile(this);
    // An empty path means there is no file to write, so it ends without a message; the save is
    // tried only with a path.
    if (path.isEmpty() || SaveToFile(path.toStdString())) {
        return;
    }
    application.GetPrompts().ShowMessage(
        this, QString::fromStdString(FrelkAppTexts::ProgramTitle()),
        "Cannot save the log in the file " + path, FrelkAppPrompts::Icon::Warning);
}

void CFrelkAppView::UpdateTitle() {
    const CFrelkAppDoc& document = application.GetDocument();
    std::string title = document.title.GetText(document);
    if (const ApplicationEntry* entry = document.GetDefaultEntry()) {
        title += " - " + entry->GetDisplayName(document);
    }
    SetTitle(QString::fromStdString(title));
    viewport()->update();
}

int32_t CFrelkAppView::FunctionKeyCode(int qtKey) {
    if (qtKey < Qt::Key_F1 || qtKey > Qt::Key_F12) {
        return 0;
    }
    // Qt numbers its function keys consecutively, so the distance from F1 carries over: F5 gives
    // kF1 + 4. F13 and above give 0.
    return ApplicationEntry::kF1 + (qtKey - Qt::Key_F1);
}

void CFrelkAppView::keyPressEvent(QKeyEvent* event) {
    if (const int32_t functionKey = FunctionKeyCode(event->key()); functionKey != 0) {
        for (const auto& entry : application.GetDocument().GetEntries()) {
            // If two entries share a key, the first in file order runs. The command is posted
            // under the entry's id, and the key does not reach the base class.
            if (entry->GetFunctionKey() == functionKey) {
                application.GetMainFrame().PostCommand(entry->commandId);
                event->accept();
                return;
            }
        }
    }
    if (event->key() == Qt::Key_Delete) {
        Clear();
    } else if (event->key() == Qt::Key_Q && (event->modifiers() & Qt::ControlModifier)) {
        application.CancelApplication();
    }
    // Delete and Ctrl-Q are passed on after their action, as are function keys that no entry uses.
    OutputView::keyPressEvent(event);
}
