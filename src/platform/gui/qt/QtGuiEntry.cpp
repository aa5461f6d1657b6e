// The entry point the loader of the window layer looks up (GuiHost::Open).
#include "platform/gui/qt/QtGuiHost.h"

extern "C" __attribute__((visibility("default"))) platform::GuiHost* FrelkGuiHostOpen(
    char* errorText, size_t size) {
    return platform::QtGuiHost::Start(errorText, size);
}
