// FrelkWin's script window runs a script that logs "line 1" to "line N", offscreen, and keeps
// the last KEPT of them (the MaxLogLines preference).
//
//     frelkwin_log_bench SCRIPT N KEPT
#include <stdlib.h>

#include <QApplication>
#include <string>

#include "LogViewBench.h"
#include "foundation/RegistryProfileStore.h"
#include "programs/windowed/frelkwin/CFrelkWinApp.h"
#include "programs/windowed/frelkwin/CFrelkWinView.h"
#include "programs/windowed/frelkwin/CMainFrame.h"
#include "programs/windowed/frelkwin/FrelkWinPrompts.h"

// Stores the two options in the profile, starts the application, opens the script and handles
// events until the view no longer runs. The kept lines are then walked from the first in search of
// "line N", and finding it is what makes the run count. The clock starts after startup and is read
// on the match, so the time includes this walk.
int main(int argc, char** argv) {
    if (argc != 4) {
        return ReportFailure("usage: frelkwin_log_bench SCRIPT N KEPT");
    }
    const std::string script = argv[1];
    const long lines = atol(argv[2]);
    QApplication application(argc, argv);
    RegistryProfileStore profile(CFrelkWinApp::kProfileKey);
    profile.SetString("Options", "NoExecute", "0");
    profile.SetString("Options", "MaxLogLines", argv[3]);
    ScreenPrompts prompts;
    CFrelkWinApp app(prompts);
    if (!app.InitInstance({})) {
        return ReportFailure("FrelkWin did not start");
    }
    QElapsedTimer clock;
    clock.start();
    app.GetMainFrame()->OpenDocumentFile(script);
    CFrelkWinView& view = *app.GetMainFrame()->ActiveView();
    if (!HandleEventsUntil([&] { return !view.IsRunning(); })) {
        return ReportFailure("the run did not end");
    }
    std::string last;
    for (view.FirstLine(); view.NextLineText(last);) {
        if (last == " line " + std::to_string(lines)) {
            return ReportLines(lines, clock);
        }
    }
    return ReportFailure("the last line did not reach the window");
}
