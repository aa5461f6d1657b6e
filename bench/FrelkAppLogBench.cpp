// FrelkApp runs a script that logs "line 1" to "line N" from its control file, offscreen.
//
//     frelkapp_log_bench SCRIPT N CONTROLFILE
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <fstream>
#include <string>

#include "LogViewBench.h"
#include "programs/windowed/frelkapp/CFrelkAppApp.h"
#include "programs/windowed/frelkapp/CFrelkAppView.h"
#include "programs/windowed/frelkapp/CMainFrame.h"
#include "programs/windowed/frelkapp/QtFrelkAppPrompts.h"

namespace {

// Times a script run in the real window. The bench writes a control file, starts the application
// on it, triggers the command with this number and handles events until the newest log line is the
// closing rule of equals signs. The line above that rule must be "line N", or a failure is
// reported instead of a time.
constexpr int32_t kFirstApplication = 5000;

// The text of a line of the window, counted from the newest (0); empty when there is none.
std::string LineFromEnd(const CFrelkAppView& view, size_t back) {
    const auto& lines = view.GetLog().GetLines();
    std::string text;
    // Tested before subtracting, as the sizes are unsigned: with one line and back 1 the index
    // would wrap round.
    if (lines.size() > back) {
        lines[lines.size() - 1 - back]->AppendText(text);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return ReportFailure("usage: frelkapp_log_bench SCRIPT N CONTROLFILE");
    }
    const long lines = atol(argv[2]);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // InitInstance is given its name.
    std::ofstream(argv[3]) << "QUIET=TRUE\nMAXLOGLINES=1000\nSCRIPT=" << argv[1]
                           << "\nNAME=Bench\n";
    QApplication qtApplication(argc, argv);
    QtFrelkAppPrompts prompts;
    CFrelkAppApp application(prompts);
    const char* const arguments[] = {"FrelkApp", argv[3]};
    if (!application.InitInstance(2, arguments)) {
        return ReportFailure("FrelkApp did not start");
    }
    const std::string runEnd(CFrelkAppView::kRunEndLength, '=');
    QElapsedTimer clock;
    clock.start();
    application.GetMainFrame().FindCommand(kFirstApplication)->trigger();
    CFrelkAppView& view = application.GetView();
    const bool ended = HandleEventsUntil([&] { return LineFromEnd(view, 0) == runEnd; });
    // After a timeout the placeholder stands in for the text; it can't equal "line N", so one
    // comparison below covers both failures.
    const std::string lastLogged = ended ? LineFromEnd(view, 1) : "(no end of the run)";
    const int result = lastLogged == "line " + std::to_string(lines)
                           ? ReportLines(lines, clock)
                           : ReportFailure("the last line did not reach the window: " + lastLogged);
    application.ExitInstance();
    return result;
}
