#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// A port a statement is given is never cut to another one: the text is read whole, as every
// number of a script is ("2E3" is 2000).
class PortOption {
public:
    // Beyond the ports every connection and server takes: what a text that is no whole port
    // number gives, so that the connection fails with its stated reason.
    static constexpr int32_t kRefusedPort = 65536;

    // The port the text names; 0 for a text without a number, such as an empty one (the
    // caller's default); kRefusedPort for a number that is not whole ("1.5") or lies beyond
    // the 32-bit range ("1e12").
    static int32_t Read(const TextString& text);
};
