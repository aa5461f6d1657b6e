#pragma once

#include <QString>
#include <memory>
#include <string>

#include "programs/windowed/OutputView.h"
#include "programs/windowed/ScriptRunTarget.h"

class CFrelkWinApp;
class CFrelkWinDoc;
class ScriptRunTask;

// The script view: the log of its document's script runs. It runs the script on a task of its
// own (F2) or shows its program information, cancels the run, chooses, edits and names the
// script, and saves, copies and clears the log. Each view has its own log and run.
class CFrelkWinView final : public OutputView, public ScriptRunTarget {
    Q_OBJECT

public:
    CFrelkWinView(CFrelkWinApp& app, std::shared_ptr<CFrelkWinDoc> document);
    ~CFrelkWinView() override;

    CFrelkWinDoc& GetDocument() { return *document; }
    const std::shared_ptr<CFrelkWinDoc>& GetDocumentReference() const { return document; }
    bool IsRunning() const { return running; }
    bool HasRunTask() const { return runTask != nullptr; }

    // "MaxLogLines", "Timestamp", "Fontname" and "FontSize".
    void ApplyViewPreferences();
    // The script path as title, or "Frelk" when there is none.
    void ShowScriptTitle();

    // The commands, each doing nothing where it is not enabled.
    void OnExecute();
    void OnProgramInfo();
    void OnCancel();
    // Ends the run as Cancel does, without asking.
    void CancelRun();
    void OnChangeScript();
    void OnEditScript();
    void OnSaveLog();
    void OnCopy();
    void OnClear();

    bool CanExecute() const;
    bool CanCancel() const { return running && runTask != nullptr; }
    bool CanChangeScript() const { return !running; }
    bool CanEditScript() const;
    bool CanSaveLog() const { return GetLineCount() > 0 && !running; }
    bool HasLines() const { return GetLineCount() > 0; }

    void OnRunCommand(int32_t commandId, const QString& text) override;
    void OnApplicationInfo(const ApplicationInfo& info) override;

signals:
    // The run started or ended, or the log changed: the commands' states may have changed.
    void StateChanged();

private:
    void StartRun(std::string commandLine);
    void ShowLine(const std::string& text, OutputColour colour);
    void ShowError(const QString& text);

    CFrelkWinApp& app;
    std::shared_ptr<CFrelkWinDoc> document;
    bool running = false;
    ScriptRunTask* runTask = nullptr;
};
