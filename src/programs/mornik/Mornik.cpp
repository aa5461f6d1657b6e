#include <cstdio>
#include <string>

#include "platform/dispatch/ComponentLibrary.h"
#include "platform/library/SystemLibrary.h"
#include "programs/mornik/BatchRunner.h"

namespace {

// The window mode lives in a library of its own, loaded only when the program opens its
// window, so that a batch run neither needs a display nor loads a window toolkit.
using WindowsMainFunction = int (*)(int argc, char** argv);
constexpr const char* kWindowsLibrary = "MornikWindows";
constexpr const char* kWindowsMainName = "MornikWindowsMain";

int RunWindows(int argc, char** argv) {
    const std::string path = platform::ComponentLibrary::PathBesideProgram(kWindowsLibrary);
    platform::SystemLibrary library(path.c_str());
    WindowsMainFunction windowsMain = nullptr;
    library.Resolve(kWindowsMainName, windowsMain);
    if (!library.IsUsable()) {
        std::fprintf(stderr, "Mornik: cannot load the window library: %s\n", library.ErrorText());
        return 1;
    }
    return windowsMain(argc, argv);
}

}  // namespace

// A command line that begins with '=' runs one statement as a batch and ends without any
// window; the exit status is 0 when the run succeeded, else 1. Any other command line opens
// the main window and is otherwise ignored.
int main(int argc, char** argv) {
    std::string commandLine;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) {
            commandLine += ' ';
        }
        commandLine += argv[index];
    }
    if (!commandLine.empty() && commandLine.front() == '=') {
        return mornik::RunBatch(commandLine) ? 0 : 1;
    }
    return RunWindows(argc, argv);
}
