// The service console: installs, lists, starts, stops and removes the services that run Frelk
// scripts, the service broker and the SAP gateway.
#include <QApplication>

#include "platform/gui/display/ProgramDisplay.h"
#include "programs/windowed/frelkconsole/ServiceConsoleDialog.h"
#include "programs/windowed/frelkconsole/ServiceModel.h"
#include "programs/windowed/frelkconsole/UiPrompts.h"

int main(int argc, char** argv) {
    platform::ProgramDisplay display("FrelkConsole", argc, argv);
    if (!display.IsOpen()) {
        return platform::ProgramDisplay::kExitCode;
    }
    ServiceModel model;
    QtUiPrompts prompts;
    if (!CheckServiceManager(prompts)) {
        return 1;
    }
    ServiceConsoleDialog console(model, prompts);
    console.exec();
    return 0;
}
