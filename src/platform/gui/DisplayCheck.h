#pragma once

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

}  // namespace platform
