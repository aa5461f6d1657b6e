#pragma once

#include <string>

namespace platform {

// Why the window toolkit cannot reach a display; empty when it can. The toolkit takes its
// platform from QT_QPA_PLATFORM, else from DISPLAY (X11) and WAYLAND_DISPLAY (Wayland), and ends
// the process when none of them opens. So each display it would try is connected to here and
// closed again, as the toolkit would connect: an X display through libxcb (loaded only for this),
// a Wayland display through its socket. A platform that needs no display (offscreen, minimal)
// counts as reachable.
std::string DisplayUnreachableReason();

// For a windowed program's start: true when a display is reachable; else false after the line
// "PROGRAM: cannot open the window: no display (REASON)" on the standard error, so that the
// program ends with a clear error rather than being ended by the toolkit.
bool DisplayIsAvailableFor(const char* program);

}  // namespace platform
