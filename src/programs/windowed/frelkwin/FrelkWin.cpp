// FrelkWin: runs scripts in script windows, each run's log in its window.
#include <stdio.h>

#include <QApplication>
#include <string>
#include <vector>

#include "foundation/RegistryAccessException.h"
#include "platform/gui/display/ProgramDisplay.h"
#include "programs/windowed/ConsoleEventEnd.h"
#include "programs/windowed/frelkwin/CFrelkWinApp.h"
#include "programs/windowed/frelkwin/FrelkWinPrompts.h"
#include "programs/windowed/frelkwin/core/ServerRegistration.h"

namespace {

// Registers or unregisters the program as a local server; the exit code.
int ChangeServerRegistration(ServerRegistrationRequest request) {
    try {
        if (request == ServerRegistrationRequest::Register) {
            RegisterServer();
        } else {
            UnregisterServer();
        }
        return 0;
    } catch (const RegistryAccessException& error) {
        fprintf(stderr, "FrelkWin: %s\n", error.GetExceptionText());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The program name in argv[0] is skipped, so the arguments hold only what the user passed.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ServerRegistrationRequest request = FindServerRegistrationRequest(arguments);
    // A registration request ends the program here with 0 or 1, before any display is opened or
    // application object made.
    if (request != ServerRegistrationRequest::None) {
        return ChangeServerRegistration(request);
    }
    platform::ProgramDisplay display("FrelkWin", argc, argv);
    if (!display.IsOpen()) {
        return platform::ProgramDisplay::kExitCode;
    }
    ScreenPrompts prompts;
    CFrelkWinApp app(prompts);
    // The end handler refers to the application and the display, so it is declared after both and
    // destroyed before them. Its first function cancels the runs, its second tells whether none is
    // left.
    ConsoleEventEnd end({[&app] { app.CancelRuns(); }, [&app] { return !app.HasRuns(); }},
                        &display);
    if (!app.InitInstance(arguments)) {
        // Both ways out pass their code through the end handler: 1 for a failed start, else the
        // event loop's result.
        return end.ExitCode(1);
    }
    return end.ExitCode(QApplication::exec());
}
