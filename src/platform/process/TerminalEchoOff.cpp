/*
 * Saves the terminal's settings, clears the echo flag in a copy, and puts the saved settings back
 * on destruction if that change was accepted.
 */
#include "platform/process/TerminalEchoOff.h"

#include <unistd.h>

namespace platform {

TerminalEchoOff::TerminalEchoOff(int descriptor) : descriptor(descriptor) {
    if (descriptor < 0 || isatty(descriptor) == 0 || tcgetattr(descriptor, &saved) != 0) {
        return;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active = tcsetattr(descriptor, TCSANOW, &quiet) == 0;
}

TerminalEchoOff::~TerminalEchoOff() {
    if (active) {
        tcsetattr(descriptor, TCSANOW, &saved);
    }
}

}  // namespace platform
