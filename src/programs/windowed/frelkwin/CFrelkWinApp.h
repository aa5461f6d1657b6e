#pragma once

#include <QObject>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/RegistryProfileStore.h"
#include "programs/windowed/ApplicationInfo.h"
#include "programs/windowed/frelkwin/core/FrelkWinPreferences.h"
#include "programs/windowed/frelkwin/core/RecentFileList.h"

class CMainFrame;
class FrelkWinPrompts;
class ScriptRunTask;

// FrelkWin's application object: its profile with the preferences and the recent files, the
// texts of the engine and of the last run's application, the main frame, and the runs that
// have ended, whose tasks are removed at idle time.
class CFrelkWinApp final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kProfileKey = "HKEY_CURRENT_USER\\Software\\Kelvaro\\FrelkWin";

    explicit CFrelkWinApp(FrelkWinPrompts& prompts);
    ~CFrelkWinApp() override;

    // Loads the preferences, creates the main frame (which checks the engine), opens the file
    // the arguments name (the program name excluded) or a new document unless "StartEmpty" is
    // set, and shows the frame. False when the program must end.
    bool InitInstance(const std::vector<std::string>& arguments);

    FrelkWinPrompts& Prompts() { return prompts; }
    CMainFrame* GetMainFrame() { return mainFrame.get(); }

    const PreferenceValues& Preferences() const { return preferences.Get(); }
    void StorePreferences(const PreferenceValues& values) { preferences.Store(values); }
    RecentFileList& RecentFiles() { return recentFiles; }

    void SetEngineTexts(const ApplicationInfo& texts) { engineTexts = texts; }
    const ApplicationInfo& EngineTexts() const { return engineTexts; }
    void SetApplicationTexts(const ApplicationInfo& texts) { applicationTexts = texts; }
    const ApplicationInfo& ApplicationTexts() const { return applicationTexts; }

    // A run that has ended; its task is removed at the next idle time.
    void AddFinishedRun(ScriptRunTask* task);
    // Removes the first finished run's task, waiting for its thread; false when there was none.
    bool OnIdle();
    // Removes every finished run's task. Done before a run starts, so that a new task that
    // reuses an ended one's address is never taken for it.
    void RemoveFinishedRuns();

    void ShowAbout();

    // Ends the run of every script window as its Cancel does, without asking.
    void CancelRuns();
    // Whether a script window still has a run that has not told it of its end.
    bool HasRuns() const;

private:
    void ScheduleIdle();

    FrelkWinPrompts& prompts;
    RegistryProfileStore profile{kProfileKey};
    FrelkWinPreferences preferences;
    RecentFileList recentFiles;
    ApplicationInfo engineTexts;
    ApplicationInfo applicationTexts;
    std::mutex finishedRunsLock;
    std::deque<ScriptRunTask*> finishedRuns;
    bool idleScheduled = false;
    std::unique_ptr<CMainFrame> mainFrame;
};
