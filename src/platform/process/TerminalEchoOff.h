#pragma once

#include <termios.h>

namespace platform {

// Turns off the echo of typed characters on a terminal for as long as it lives, so that a
// password is not shown; nothing for a descriptor that is not a terminal (or -1).
class TerminalEchoOff {
public:
    explicit TerminalEchoOff(int descriptor);
    TerminalEchoOff(const TerminalEchoOff&) = delete;
    TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;
    ~TerminalEchoOff();

    // True when the echo was turned off (and is turned on again at the end).
    bool IsActive() const { return active; }

private:
    int descriptor;
    bool active = false;
    termios saved{};
};

}  // namespace platform
