#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// A port a statement is given is never cut to another one, nor read from the start of a text:
// all of the text must be one whole number ("2E3" is 2000).
class PortOption {
public:
    // Beyond the ports every connection and server takes: what a text that is no whole port
    // number gives, so that the connection fails with its stated reason.
    static constexpr int32_t kRefusedPort = 65536;

    // The port the text names; 0 for an empty or blank text (the caller's default);
    // kRefusedPort for a text that is not one whole number ("abc", "12abc", "1.5") or one beyond
    // the 32-bit range ("1e12").
    static int32_t Read(const TextString& text);
};
