/*
 * Runs a document's script and logs what the run sends back. OnExecute and OnProgramInfo build a
 * command line, and StartRun gives it to a ScriptRunTask whose pointer is kept in runTask. Output
 * returns through OnRunCommand, where kRunEnded passes the task to the application for removal and
 * clears both runTask and running. A new run is refused while runTask is set. Starts, ends and new
 * log lines emit StateChanged, so that the commands can be enabled afresh.
 */
#include "programs/windowed/frelkwin/CFrelkWinView.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <cerrno>
#include <system_error>

#include "foundation/MultiTaskingBase.h"
#include "platform/SystemError.h"
#include "platform/process/ExecProcess.h"
#include "programs/windowed/ScriptRunTask.h"
#include "programs/windowed/frelkwin/CFrelkWinApp.h"
#include "programs/windowed/frelkwin/CFrelkWinDoc.h"
#include "programs/windowed/frelkwin/FrelkWinPrompts.h"
#include "programs/windowed/frelkwin/core/EngineCommandLine.h"

namespace {

constexpr const char* kErrorCaption = "FrelkWin V4 Error";
constexpr const char* kNoScriptTitle = "Frelk";

QString ErrnoText(int error) {
    return QString::fromStdString(platform::SystemErrorText(platform::SystemErrorFromErrno(error)));
}

}  // namespace

CFrelkWinView::CFrelkWinView(CFrelkWinApp& app, std::shared_ptr<CFrelkWinDoc> document)
    : app(app), document(std::move(document)) {
    this->document->AddView(*this);
    ShowScriptTitle();
    ApplyViewPreferences();
}

CFrelkWinView::~CFrelkWinView() {
    // A run still going when the view goes (the program is ending) is asked to stop; it sends
    // nothing to a view that is gone.
    if (runTask != nullptr) {
        runTask->Cancel();
    }
    // The document keeps plain pointers to its views and can outlive this one when another window
    // shares it, so the entry must go here.
    document->RemoveView(*this);
}

void CFrelkWinView::ApplyViewPreferences() {
    const PreferenceValues& preferences = app.Preferences();
    SetMaxLines(preferences.maxLogLines);
    SetTimestamp(preferences.timestamp);
    SetLogFont(QString::fromStdString(preferences.fontname), preferences.fontSize);
}

void CFrelkWinView::ShowScriptTitle() {
    const std::string& path = document->GetScriptPath();
    SetTitle(QString::fromStdString(path.empty() ? kNoScriptTitle : path));
    viewport()->update();
}

bool CFrelkWinView::CanExecute() const {
    return !document->GetScriptPath().empty() && !running && runTask == nullptr;
}

bool CFrelkWinView::CanEditScript() const {
    // Editing needs a document without an application name, which OnRunCommand stores when a run
    // ends.
    return !document->GetScriptPath().empty() && !running && document->GetApplicationName().empty();
}

void CFrelkWinView::OnExecute() {
    const std::string path = TrimScriptPath(document->GetScriptPath());
    // Both refusals come before Clear, so a call that starts nothing leaves the log as it was.
    if (path.empty() || runTask != nullptr) {
        return;
    }
    if (app.Preferences().clearView) {
        Clear();
    }
    SetTitle(QString::fromStdString(path));
    StartRun(BuildRunCommandLine(app.Preferences(), path));
}

void CFrelkWinView::OnProgramInfo() {
    ShowScriptTitle();
    const std::string path = TrimScriptPath(document->GetScriptPath());
    if (runTask != nullptr) {
        return;
    }
    if (app.Preferences().clearView) {
        Clear();
    }
    StartRun(BuildProgramInfoCommandLine(path));
}

void CFrelkWinView::StartRun(std::string commandLine) {
    app.RemoveFinishedRuns();
    try {
        auto task = std::make_unique<ScriptRunTask>(*this, *this, std::move(commandLine),
                                                    app.Preferences().noLogView);
        running = true;
        // The release gives the task up to MultiTaskingBase, and from here the view only refers to
        // it. If the start throws, runTask is not assigned and stays null, as the callers have
        // checked, so the handler has only running to reset.
        runTask = static_cast<ScriptRunTask*>(MultiTaskingBase::StartWorkTask(task.release()));
    } catch (const std::system_error& error) {
        running = false;
        ShowLine(error.what(), ColourOfCommand(kErrorLine));
    }
    emit StateChanged();
}

void CFrelkWinView::OnRunCommand(int32_t commandId, const QString& text) {
    if (commandId == kRunEnded) {
        // The task is queued before the pointer is cleared, and both runTask and running are reset
        // before StateChanged goes out, so its receivers see a view that can run again.
        app.AddFinishedRun(runTask);
        runTask = nullptr;
        // The name takes a way round through the application object, where OnApplicationInfo put
        // it during a run.
        document->SetApplicationName(app.ApplicationTexts().name);
        running = false;
    } else {
        ShowLine(text.toStdString(), ColourOfCommand(commandId));
    }
    emit StateChanged();
}

// A line of the log, after one blank.
void CFrelkWinView::ShowLine(const std::string& text, OutputColour colour) {
    std::string line(1, ' ');
    line += text;
    AddText(line, colour);
    NewLine();
}

void CFrelkWinView::OnApplicationInfo(const ApplicationInfo& info) {
    app.SetApplicationTexts(info);
}

void CFrelkWinView::OnCancel() {
    if (!CanCancel()) {
        return;
    }
    const bool confirmed = app.Prompts().AskYesNo(
        this, GetTitle(), "Do you really want to stop the currently running application ?");
    if (confirmed) {
        CancelRun();
    }
}

// The run may have ended meanwhile.
void CFrelkWinView::CancelRun() {
    if (runTask != nullptr) {
        // This changes neither running nor runTask. Both stay set until kRunEnded arrives, and
        // until then the window cannot be closed and no new run can start.
        runTask->Cancel();
    }
}

void CFrelkWinView::OnChangeScript() {
    if (!CanChangeScript()) {
        return;
    }
    // The preferences are stored as a whole, so a copy is taken and one field in it changed.
    PreferenceValues preferences = app.Preferences();
    const QString path = app.Prompts().ChooseFile(
        this, {false, QString::fromStdString(preferences.loadScriptFilename), "frk",
               "Frelk script files", "All files", "Enter a script filename"});
    if (path.isEmpty()) {
        return;
    }
    document->SetScriptPath(path.toStdString());
    preferences.loadScriptFilename = path.toStdString();
    app.StorePreferences(preferences);
    ShowScriptTitle();
    emit StateChanged();
}

// The editor is started from its words and the script path, without a shell, so that nothing
// in the path is read as a command. The program waits for it taking no input, but goes on with
// everything else: the other windows' runs, and an end of the program (a console event, a lost
// display), which leaves the editor running.
void CFrelkWinView::OnEditScript() {
    const std::string& editor = app.Preferences().editor;
    if (!CanEditScript() || editor.empty()) {
        return;
    }
    std::vector<std::string> words;
    // Quotes hold a word together: the editor setting "/opt/my editor/ed" -n, with the script
    // /tmp/a.frk, gives the words /opt/my editor/ed, -n and /tmp/a.frk.
    for (const QString& word : QProcess::splitCommand(QString::fromStdString(editor))) {
        words.push_back(word.toStdString());
    }
    // A setting of blanks alone gives no words, and words[0] is used below.
    if (words.empty()) {
        return;
    }
    words.push_back(document->GetScriptPath());
    platform::ExecProcess process;
    if (const int error = process.Start(words, "", false, platform::ExecProcess::Grouping::Shared);
        error != 0) {
        ShowError("Cannot start the script editor " + QString::fromStdString(words[0]) + ": " +
                  ErrnoText(error));
        return;
    }
    // With no descriptor to watch, the wait is left to Wait alone, and no events are handled
    // during it.
    if (process.EndDescriptor() >= 0) {
        QEventLoop untilEnded;
        bool ended = false;
        QSocketNotifier end(process.EndDescriptor(), QSocketNotifier::Read);
        connect(&end, &QSocketNotifier::activated, &untilEnded, [&untilEnded, &ended] {
            ended = true;
            untilEnded.quit();
        });
        untilEnded.exec(QEventLoop::ExcludeUserInputEvents);
        // The loop also returns when the application quits. The flag tells the two cases apart,
        // because Wait would then hold up the exit until the editor is closed.
        if (!ended) {
            return;
        }
    }
    process.Wait();
}

void CFrelkWinView::OnSaveLog() {
    if (!CanSaveLog()) {
        return;
    }
    PreferenceValues preferences = app.Preferences();
    const QString path =
        app.Prompts().ChooseFile(this, {true, QString::fromStdString(preferences.saveLogFilename),
                                        "log", "Log files", "All files", "Enter a log filename"});
    if (path.isEmpty()) {
        return;
    }
    if (!SaveToFile(path.toStdString())) {
        // errno is read at once, before building the message can change it.
        const int error = errno;
        ShowError("Cannot save the log to the file " + path + ": " + ErrnoText(error));
    }
    // The name is kept after a failed save too, so the next dialog starts from it.
    preferences.saveLogFilename = path.toStdString();
    app.StorePreferences(preferences);
}

void CFrelkWinView::OnCopy() {
    if (!HasLines()) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        ShowError("Cannot access clipboard");
        return;
    }
    std::string text;
    bool first = true;
    // FirstLine puts the reading position at the start, and NextLineText moves it on until no line
    // is left. Line ends go between lines only: a and b become a\r\nb, with nothing after b.
    FirstLine();
    for (std::string line; NextLineText(line); first = false) {
        if (!first) {
            text += "\r\n";
        }
        text += line;
    }
    clipboard->setText(QString::fromStdString(text));
}

void CFrelkWinView::OnClear() {
    Clear();
    emit StateChanged();
}

void CFrelkWinView::ShowError(const QString& text) {
    app.Prompts().ShowWarning(this, kErrorCaption, text);
}
