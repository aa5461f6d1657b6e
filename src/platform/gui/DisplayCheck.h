#pragma once

#include <cstdio>
#include <cstdlib>

namespace platform {

// Whether a window toolkit can find a display: one of DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM is set. Without one, Qt would end the process instead of failing.
inline bool DisplayIsAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// For a windowed program's start: true when a display is available; else false after a line on
// the standard error that names the program and why it shows no window, so that it ends with a
// clear error rather than being ended by the toolkit.
inline bool DisplayIsAvailableFor(const char* program) {
    if (DisplayIsAvailable()) {
        return true;
    }
    std::fprintf(stderr,
                 "%s: cannot open the window: no display (DISPLAY, WAYLAND_DISPLAY and "
                 "QT_QPA_PLATFORM are not set)\n",
                 program);
    return false;
}

}  // namespace platform
