// The service console: installs, lists, starts, stops and removes the services that run Frelk
// scripts, the service broker and the SAP gateway.
#include <QApplication>

#include "platform/gui/DisplayCheck.h"
#include "programs/windowed/frelkconsole/ServiceConsoleDialog.h"
#include "programs/windowed/frelkconsole/ServiceModel.h"
#include "programs/windowed/frelkconsole/UiPrompts.h"

int main(int argc, char** argv) {
    if (!platform::DisplayIsAvailableFor("FrelkConsole")) {
        return 1;
    }
    QApplication application(argc, argv);
    ServiceModel model;
    QtUiPrompts prompts;
    if (!CheckServiceManager(prompts)) {
        return 1;
    }
    ServiceConsoleDialog console(model, prompts);
    console.exec();
    return 0;
}
