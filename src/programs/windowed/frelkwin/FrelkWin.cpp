// FrelkWin: runs scripts in script windows, each run's log in its window.
#include <stdio.h>
#include <stdlib.h>

#include <QApplication>
#include <string>
#include <vector>

#include "foundation/RegistryAccessException.h"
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

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ServerRegistrationRequest request = FindServerRegistrationRequest(arguments);
    if (request != ServerRegistrationRequest::None) {
        return ChangeServerRegistration(request);
    }
    if (!HasDisplay()) {
        fprintf(stderr, "FrelkWin: no display to show the window on (DISPLAY is not set)\n");
        return 1;
    }
    QApplication application(argc, argv);
    ScreenPrompts prompts;
    CFrelkWinApp app(prompts);
    ConsoleEventEnd end({[&app] { app.CancelRuns(); }, [&app] { return !app.HasRuns(); }});
    if (!app.InitInstance(arguments)) {
        return end.ExitCode(1);
    }
    return end.ExitCode(application.exec());
}
