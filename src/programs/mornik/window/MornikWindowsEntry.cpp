// The entry point that the program looks up when it starts in the window mode.
#include "programs/mornik/window/CMainFrame.h"

extern "C" __attribute__((visibility("default"))) int MornikWindowsMain(int argc, char** argv) {
    return mornik::RunMornikWindows(argc, argv);
}
