// FrelkApp: the single-window host that offers the applications of a control file and runs the
// chosen one through the engine.
#include <QApplication>

#include "platform/gui/display/ProgramDisplay.h"
#include "programs/windowed/ConsoleEventEnd.h"
#include "programs/windowed/frelkapp/CFrelkAppApp.h"
#include "programs/windowed/frelkapp/QtFrelkAppPrompts.h"

int main(int argc, char** argv) {
    platform::ProgramDisplay display("FrelkApp", argc, argv);
    if (!display.IsOpen()) {
        return platform::ProgramDisplay::kExitCode;
    }
    QtFrelkAppPrompts prompts;
    CFrelkAppApp application(prompts);
    ConsoleEventEnd end({[&application] { application.CancelApplication(); },
                         [&application] { return !application.IsRunning(); }},
                        &display);
    if (!application.InitInstance(argc, argv)) {
        return end.ExitCode(0);
    }
    int result = 0;
    try {
        result = QApplication::exec();
    } catch (...) {
        application.ExitInstance();
        throw;
    }
    application.ExitInstance();
    return end.ExitCode(result);
}
